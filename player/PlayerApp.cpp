#include "player/PlayerApp.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/CSettingsKey.h"
#include "platform/WindowClassLock.h"
#include "platform/qt/Headless.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/TerminationSignals.h"
#include "player/ClockEngine.h"
#include "player/HeadlessDialogs.h"
#include "player/MainWindow.h"
#include "player/Player.h"
#include "player/PlayerState.h"
#include "player/PlayerWindow.h"
#include "player/PluginHost.h"
#include "protocol/AnsiText.h"

namespace zorva {
namespace {

constexpr int POLL_MS = 100;
constexpr int SAVE_DELAY_MS = 300;
constexpr int PLAYING_SAVE_MS = 5000;

void Report(const std::string& line) {
    const std::string text = "zorva-player: " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void Fill(Player& player, const PlayerOptions& options, const std::optional<SavedState>& saved) {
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
    player.SetPlaylist(MakeEntries(expanded.files));
    if (fromArguments) {
        player.Play();
        return;
    }
    // Files that went missing since shift the list; find the saved entry by
    // its path.
    const auto index = static_cast<std::size_t>(std::max(saved->index, 0));
    if (index < saved->files.size()) {
        const std::string& path = saved->files[index];
        for (std::size_t i = 0; i < expanded.files.size(); ++i) {
            if (expanded.files[i] == path) {
                player.Restore(static_cast<int>(i), saved->positionMs);
                break;
            }
        }
    }
}

}  // namespace

bool ShouldRunHeadless(const PlayerOptions& options) {
    return options.headless || !HasDisplayServer();
}

bool RememberInstallFolder(const std::string& folder) {
    CSettingsKey key;
    key.SetKeyPath("Software\\Winamp");
    return key.WriteString("", Utf8ToAnsi(folder));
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
    if (!RememberInstallFolder(folder))
        Report("Programmordner konnte nicht in den Einstellungen vermerkt werden");
    const std::string statePath =
        options.statePath.empty() ? DefaultStatePath() : options.statePath;
    const std::string pluginDir =
        options.pluginDir.empty() ? DefaultPluginFolder(folder) : options.pluginDir;

    Player player(std::make_unique<ClockEngine>());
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
    player.SetChangeHandler([&saveTimer] { saveTimer.start(); });
    Fill(player, options, LoadState(statePath));

    bool restart = false;
    auto quit = [] { QCoreApplication::exit(0); };
    MainWindow window(player);
    window.SetCloseHandler(quit);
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
    QTimer::singleShot(0, &window, [&] {
        plugins.LoadFolder(pluginDir);
        window.SetPlugins(plugins.Descriptions(),
                          [&plugins](std::size_t index) { plugins.Configure(index); });
    });

    const int code = QApplication::exec();

    // Nothing runs this thread's event loop from here on: release every
    // worker that waits for it before the plug-ins join their threads.
    poll.stop();
    playerWindow.BeginTeardown();
    QtPrompter::CloseCrossThreadBoxes(true);
    plugins.UnloadAll();
    saveTimer.stop();
    save();
    return {code, restart};
}

}  // namespace zorva
