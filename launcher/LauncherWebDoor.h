#pragma once
// The web door while the player is down: like the native port, the
// launcher holds WebPort while no player runs and the web remote is on. It
// serves the same page, which says that the player is not running; a
// paired page's start request starts the player, and the launcher gives the
// port up for the plug-in.
//
// Thread rules: Start, Stop and the destructor on the window thread; the
// loop runs on a thread of its own; the WebBackend members on the door's.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "launcher/LauncherService.h"
#include "platform/Event.h"
#include "web/WebDoor.h"
#include "web/WebSettings.h"

namespace zorva {

// How long an opening door is given to bind before the loop goes on.
inline constexpr std::chrono::milliseconds BIND_WAIT{1000};

struct LauncherWebHooks {
    std::function<bool()> isPlayerRunning;
    std::function<void()> startPlayer;
    std::function<WebSettings()> readSettings;
    std::string bindAddress = "0.0.0.0";
};

LauncherWebHooks DefaultLauncherWebHooks();

class LauncherWebDoor final : private WebBackend {
public:
    explicit LauncherWebDoor(LauncherWebHooks hooks = DefaultLauncherWebHooks(),
                             std::chrono::milliseconds playerPoll = PLAYER_POLL,
                             std::chrono::milliseconds releaseHold = RELEASE_HOLD);
    ~LauncherWebDoor() override;
    LauncherWebDoor(const LauncherWebDoor&) = delete;
    LauncherWebDoor& operator=(const LauncherWebDoor&) = delete;

    void Start();
    void Stop();
    // Whether the door listens right now (any thread).
    bool IsOpen() const { return open_; }

private:
    void Loop();
    // Sleeps `time` unless stopped.
    void HoldFor(std::chrono::milliseconds time);
    void Open(const WebSettings& settings);
    void Close();

    void Command(const WebPeer& peer, const CommandPacket& command) override;
    void StartPlayer() override;
    void Playlist(Reply reply) override;
    void Cover(Reply reply) override;

    const LauncherWebHooks hooks_;
    const std::chrono::milliseconds playerPoll_;
    const std::chrono::milliseconds releaseHold_;
    std::atomic<bool> running_{false};
    std::atomic<bool> startRequested_{false};
    std::atomic<bool> open_{false};
    Event wake_;  // a start request or the stop
    // The loop's own.
    std::unique_ptr<WebDoor> door_;
    WebSettings openWith_;
    std::thread thread_;
};

}  // namespace zorva
