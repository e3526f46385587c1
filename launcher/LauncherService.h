#pragma once
// The launcher's service: while no player runs, listen on the server port,
// serve one connection at a time, start the player on request and give the
// port up to the plug-in.
//
// LauncherService is called from the window thread only. ServiceLoop runs on
// the service thread; it shares with the window only ServiceState, whose
// fields are atomics or thread-safe objects (CNetSocket may be closed from
// another thread, which wakes a blocked Accept or receive).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "common/CNetSocket.h"
#include "platform/Event.h"

namespace zorva {

inline constexpr int PLAYER_POLL_MS = 1000;
inline constexpr int RELEASE_PAUSE_MS = 10000;
inline constexpr int STOP_WAIT_MS = 2000;
inline constexpr int RECEIVE_TIMEOUT_SECONDS = 5;
inline constexpr int TIMEOUT_RETRY_MS = 20;
// Pause before the next try when the port cannot be bound.
inline constexpr int LISTEN_RETRY_MS = 100;

// What the service asks of the world; the defaults are the real ones.
struct ServiceHooks {
    std::function<bool()> isPlayerRunning;
    std::function<void()> startPlayer;
    // Whether the plug-in's own access check admits the peer.
    std::function<bool(std::uint32_t addressNetworkOrder)> isPeerAdmitted;
    // The port to listen on, read before every listen.
    std::function<std::uint16_t()> serverPort;
    // Whether a loopback peer connected to `serverPort` is a program of
    // the launcher's own user.
    std::function<bool(std::uint32_t addressNetworkOrder, std::uint16_t port,
                       std::uint16_t serverPort)>
        isOwnUsersPeer;
};

ServiceHooks DefaultServiceHooks();

// The plug-in's rule, read afresh from the PC's store: ActiveSync mode
// admits the computer name, TCP/IP mode the "RemoteHost".
bool IsPeerAdmittedBySettings(std::uint32_t addressNetworkOrder);

struct ServiceState {
    ServiceState(ServiceHooks serviceHooks, int pollMs, int pauseMs)
        : hooks(std::move(serviceHooks)), playerPollMs(pollMs), releasePauseMs(pauseMs) {}

    const ServiceHooks hooks;
    const int playerPollMs;
    const int releasePauseMs;
    std::atomic<bool> running{false};
    Event stopped;     // auto-reset; set by the loop as its last act
    StopToken wakeup;  // cuts the loop's sleeps short when the window stops it
    CNetSocket listener;
    CNetSocket connection;
};

// The service thread's body; returns when `running` is found clear, after
// setting `stopped`.
void ServiceLoop(ServiceState& state);

class LauncherService {
public:
    explicit LauncherService(ServiceHooks hooks = DefaultServiceHooks(),
                             int playerPollMs = PLAYER_POLL_MS,
                             int releasePauseMs = RELEASE_PAUSE_MS);
    ~LauncherService();
    LauncherService(const LauncherService&) = delete;
    LauncherService& operator=(const LauncherService&) = delete;

    void Start();
    // Clears the running flag, wakes the loop and waits at most `waitMs`
    // for it to end. True when it ended (or never ran); a loop that did not
    // end in time is joined by the destructor.
    bool Stop(int waitMs = STOP_WAIT_MS);
    bool IsRunning() const;

private:
    std::shared_ptr<ServiceState> state_;
    std::thread thread_;
};

}  // namespace zorva
