#include "player/PlayerApp.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/PlayerFolder.h"
#include "platform/WindowClassLock.h"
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

constexpr int POLL_MS = 100;
constexpr int SAVE_DELAY_MS = 300;
constexpr int PLAYING_SAVE_MS = 5000;
// Plug-ins start once the names are read, so a small list is served with
// them from the first packet, but a large one does not hold the server up.
constexpr int PLUGIN_WAIT_MS = 1000;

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
    const bool fromArguments = !options.sources.empty();
    if (!fromArguments && !saved)
        return;
    const ExpandedSources expanded = ExpandSources(fromArguments ? options.sources : saved->files);
    for (const auto& problem : expanded.problems)
        Report(problem);
    if (fromArguments) {
        loader.Replace(expanded.files, 0);
        player.Play();
        return;
    }
    // Files that went missing since shift the list; find the saved entry by
    // its path.
    int restored = -1;
    const auto index = static_cast<std::size_t>(std::max(saved->index, 0));
    if (index < saved->files.size()) {
        const auto it =
            std::find(expanded.files.begin(), expanded.files.end(), saved->files[index]);
        if (it != expanded.files.end())
            restored = static_cast<int>(it - expanded.files.begin());
    }
    loader.Replace(expanded.files, restored);
    if (restored >= 0)
        player.Restore(restored, saved->positionMs);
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
        QMetaObject::invokeMethod(
            &engineEvents,
            [&] {
                pollQueued = false;
                if (playerForWake)
                    playerForWake->Poll();
            },
            Qt::QueuedConnection);
    });
    Report(choice.report);
    Player player(std::move(choice.engine));
    playerForWake = &player;
    bool saveFailed = false;
    auto save = [&] {
        const bool saved = SaveState(statePath, CaptureState(player));
        if (!saved && !saveFailed)
            Report("Zustand konnte nicht gespeichert werden: " + statePath);
        saveFailed = !saved;
    };
    QTimer saveTimer;
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(SAVE_DELAY_MS);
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
    Fill(player, loader, options, LoadState(statePath));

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
    TerminationSignals termination(
        [&playerWindow](int) { SendMessage(playerWindow.Handle(), WM_CLOSE, 0, 0); });
    std::unique_ptr<ModalDialogCanceller> canceller;
    if (IsHeadless())
        canceller = std::make_unique<ModalDialogCanceller>();

    QTimer poll;
    int sincePlayingSave = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        player.Poll();
        sincePlayingSave += POLL_MS;
        if (sincePlayingSave >= PLAYING_SAVE_MS) {
            sincePlayingSave = 0;
            if (player.Status().state == PlayState::Playing)
                save();
        }
    });
    poll.start(POLL_MS);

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
    QTimer::singleShot(loader.Done() ? 0 : PLUGIN_WAIT_MS, &window, loadPlugins);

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
