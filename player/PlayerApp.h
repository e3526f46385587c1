#pragma once
// One run of the player: lock, settings, playlist, windows, plug-ins, the
// event loop, and the orderly way out. User-interface thread; needs the
// QApplication to exist.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/Event.h"
#include "player/MainWindow.h"
#include "player/MprisService.h"
#include "player/Options.h"
#include "player/Player.h"
#include "player/PlayerWindow.h"
#include "player/PlaylistLoader.h"
#include "player/PluginHost.h"
#include "player/RunningClock.h"
#include "player/StateSaver.h"

namespace zorva {

class ModalDialogCanceller;
class OpenRequestServer;
class TerminationSignals;

struct PlayerRunResult {
    int exitCode = 0;
    bool restart = false;  // IPC_RESTARTWINAMP asked for a fresh start
};

// Takes the player's window lock (one player per user), then runs a
// PlayerApp until the player closes. When another player holds the lock,
// hands the files of `options` to it instead (none: brings its window to
// the front) and ends.
PlayerRunResult RunPlayer(const PlayerOptions& options, const std::string& executablePath);

// --headless, or neither DISPLAY nor WAYLAND_DISPLAY is set.
bool ShouldRunHeadless(const PlayerOptions& options);

// Where plug-ins are loaded from without --plugin-dir: plugins/ beside the
// program when there is one (a build tree), else the installed plug-in
// folder under lib, reached from the program's folder.
std::string DefaultPluginFolder(const std::string& programFolder);

// The player and everything that follows it, wired once: the state file,
// the tag loader, MPRIS, the window, the window the plug-ins talk to (which
// tells them of changes) and the engine's heartbeat all listen to the
// player's changes, whoever made them.
class PlayerApp : public QObject {
    Q_OBJECT

public:
    // Builds the parts and fills the playlist from the options or the last
    // run; nothing runs before Exec.
    // `requests` brings the files of later starts.
    PlayerApp(const PlayerOptions& options, const std::string& programFolder,
              TerminationSignals& termination, OpenRequestServer& requests);
    ~PlayerApp() override;
    PlayerApp(const PlayerApp&) = delete;
    PlayerApp& operator=(const PlayerApp&) = delete;

    // Shows the window, starts the plug-ins from inside the event loop and
    // runs it until the player closes; then releases every plug-in thread
    // that waits for this one, unloads the plug-ins and saves. Once.
    PlayerRunResult Exec();

private:
    void EngineWants();
    void PlayerChanged(PlayerAspects what);
    void ArmHeartbeat();
    void Heartbeat();
    void Fill(const PlayerOptions& options);
    void Open(const std::vector<std::string>& sources);
    void Raise();
    void LoadPlugins();
    bool ShowWindow(bool visible);

    TerminationSignals& termination_;
    const std::string statePath_;
    const std::string pluginDir_;
    StopToken stopFolder_;  // the program ends: the folder is no longer waited for
    std::thread rememberFolder_;
    std::atomic<bool> pollQueued_{false};  // libmpv asked for a Poll not yet run
    std::unique_ptr<Player> player_;
    StateSaver saver_;
    PlaylistLoader loader_;
    MprisService mpris_;
    MainWindow window_;
    RunningClock clock_;
    PlayerWindow playerWindow_;
    std::unique_ptr<ModalDialogCanceller> canceller_;
    QTimer heartbeat_;
    PluginHost plugins_;
    int lastPlaying_ = -1;
    bool pluginsLoaded_ = false;
    bool restart_ = false;
};

}  // namespace zorva
