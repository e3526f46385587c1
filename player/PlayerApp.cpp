#include "player/PlayerApp.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/PlayerFolder.h"
#include "platform/WindowClassLock.h"
#include "platform/qt/CrossThreadCall.h"
#include "platform/qt/Headless.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/TerminationSignals.h"
#include "player/EngineChoice.h"
#include "player/HeadlessDialogs.h"
#include "player/MainWindow.h"
#include "player/MprisService.h"
#include "player/Player.h"
#include "player/PlayerState.h"
#include "player/PlayerWindow.h"
#include "player/PlaylistLoader.h"
#include "player/PluginHost.h"

namespace zorva {
namespace {

constexpr std::chrono::milliseconds POLL{100};
constexpr std::chrono::milliseconds SAVE_DELAY{300};
constexpr std::chrono::milliseconds PLAYING_SAVE{5000};
// Plug-ins start once the names are read, so a small list is served with
// them from the first packet, but a large one does not hold the server up.
constexpr std::chrono::milliseconds PLUGIN_WAIT{1000};

void Report(const std::string& line) {
    const std::string text = "zorva-player: " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void Fill(Player& player, PlaylistLoader& loader, const PlayerOptions& options,
          const std::optional<SavedState>& saved) {
    if (saved) {
        player.SetVolume(saved->volume);
        player.SetShuffle(saved->shuffle);
        player.SetRepeat(saved->repeat);
    }
    if (!options.sources.empty()) {
        const ExpandedSources expanded = ExpandSources(options.sources);
        for (const auto& problem : expanded.problems)
            Report(problem);
        loader.Replace(expanded.files, 0);
        player.Play();
        return;
    }
    if (!saved)
        return;
    // Files that went missing since shift the list; the saved entry is
    // found by its path.
    const PlaylistLoader::Restored restored =
        loader.Restore(saved->files, std::max(saved->index, 0));
    for (const auto& missing : restored.missing)
        Report("Datei nicht gefunden: " + missing);
    if (restored.index >= 0)
        player.Restore(restored.index, saved->position);
}

}  // namespace

bool ShouldRunHeadless(const PlayerOptions& options) {
    return options.headless || !HasDisplayServer();
}

std::string DefaultPluginFolder(const std::string& programFolder) {
    const std::filesystem::path beside = std::filesystem::path(programFolder) / "plugins";
    std::error_code error;
    if (std::filesystem::is_directory(beside, error))
        return beside.string();
    return (std::filesystem::path(programFolder) / ZORVA_PLUGIN_DIR_FROM_BIN)
        .lexically_normal()
        .string();
}

PlayerRunResult RunPlayer(const PlayerOptions& options, const std::string& executablePath) {
    // Caught from the start: a signal while the player is still being built
    // waits for its window instead of killing it mid-start.
    TerminationSignals termination;
    const auto prompter = MakePrompter();
    const auto lock = WindowClassLock::Acquire(PLAYER_WINDOW_CLASS);
    if (!lock) {
        prompter->Ask("Der Zorva-Player läuft bereits.", "Zorva-Player", PromptButtons::Ok,
                      PromptIcon::Information);
        return {1, false};
    }

    const std::string folder = std::filesystem::path(executablePath).parent_path().string();
    // Another program may hold the store for a while: this thread must get
    // on to its termination signals and its event loop meanwhile.
    std::thread rememberFolder([folder] {
        if (!WritePlayerFolder(folder))
            Report("Programmordner konnte nicht in den Einstellungen vermerkt werden");
    });
    const std::string statePath =
        options.statePath.empty() ? DefaultStatePath() : options.statePath;
    const std::string pluginDir =
        options.pluginDir.empty() ? DefaultPluginFolder(folder) : options.pluginDir;

    // libmpv's threads ask for a Poll; one queued at a time is enough.
    QObject engineEvents;
    std::atomic<bool> pollQueued{false};
    Player* playerForWake = nullptr;
    EngineChoice choice = ChooseEngine(options, [&] {
        if (pollQueued.exchange(true))
            return;
        PostToThreadOf(&engineEvents, [&] {
            pollQueued = false;
            if (playerForWake)
                playerForWake->Poll();
        });
    });
    Report(choice.report);
    Player player(std::move(choice.engine));
    playerForWake = &player;
    bool saveFailed = false;
    // What the file holds: a large list is not written again unchanged,
    // as after a restore.
    std::optional<SavedState> lastSaved;
    auto save = [&] {
        SavedState state = CaptureState(player);
        if (state == lastSaved)
            return;
        const bool saved = SaveState(statePath, state);
        if (!saved && !saveFailed)
            Report("Zustand konnte nicht gespeichert werden: " + statePath);
        saveFailed = !saved;
        if (saved)
            lastSaved = std::move(state);
    };
    QTimer saveTimer;
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(SAVE_DELAY);
    QObject::connect(&saveTimer, &QTimer::timeout, save);
    PlaylistLoader loader(player, TagCachePathFor(statePath));
    MprisService mpris(player);
    int lastPlaying = -1;
    player.SetChangeHandler([&] {
        saveTimer.start();
        mpris.PlayerChanged();
        // A track that starts is looked at again: its file may have changed.
        const int playing = player.Status().playingIndex;
        if (playing >= 0 && playing != lastPlaying)
            loader.Recheck(playing);
        lastPlaying = playing;
    });
    lastSaved = LoadState(statePath);
    Fill(player, loader, options, lastSaved);

    bool restart = false;
    auto quit = [] { QCoreApplication::exit(0); };
    MainWindow window(player);
    window.SetCloseHandler(quit);
    window.SetAddHandler([&loader](const std::vector<std::string>& files) { loader.Add(files); });
    mpris.SetWindowActions(
        [&window] {
            window.show();
            window.raise();
            window.activateWindow();
        },
        quit);
    if (const auto problem = mpris.Register())
        Report(*problem);
    PlayerWindow playerWindow(player, {quit,
                                       [&restart, quit] {
                                           restart = true;
                                           quit();
                                       },
                                       [&window](bool visible) {
                                           const bool was = window.isVisible();
                                           window.setVisible(visible);
                                           return was;
                                       }});
    termination.SetHandler(
        [&playerWindow](int) { SendMessage(playerWindow.Handle(), WM_CLOSE, 0, 0); });
    std::unique_ptr<ModalDialogCanceller> canceller;
    if (IsHeadless())
        canceller = std::make_unique<ModalDialogCanceller>();

    QTimer poll;
    std::chrono::milliseconds sincePlayingSave{0};
    QObject::connect(&poll, &QTimer::timeout, [&] {
        player.Poll();
        sincePlayingSave += POLL;
        if (sincePlayingSave >= PLAYING_SAVE) {
            sincePlayingSave = {};
            if (player.Status().state == PlayState::Playing)
                save();
        }
    });
    poll.start(POLL);

    window.show();
    PluginHost plugins(playerWindow.Handle(), Report);
    // From inside the event loop: init may open a modal dialog, and its
    // threads may send to the window at once.
    bool pluginsLoaded = false;
    auto loadPlugins = [&] {
        if (pluginsLoaded)
            return;
        pluginsLoaded = true;
        plugins.LoadFolder(pluginDir);
        window.SetPlugins(plugins.Descriptions(),
                          [&plugins](std::size_t index) { plugins.Configure(index); });
    };
    QObject::connect(&loader, &PlaylistLoader::done, &window, loadPlugins);
    QTimer::singleShot(loader.Done() ? std::chrono::milliseconds{0} : PLUGIN_WAIT, &window,
                       loadPlugins);

    const int code = QApplication::exec();

    // Nothing runs this thread's event loop from here on: release every
    // worker that waits for it before the plug-ins join their threads.
    poll.stop();
    playerWindow.BeginTeardown();
    QtPrompter::CloseCrossThreadBoxes(true);
    plugins.UnloadAll();
    saveTimer.stop();
    save();
    loader.SaveCache();
    rememberFolder.join();
    return {code, restart};
}

}  // namespace zorva
