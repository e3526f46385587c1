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
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "common/CNetSocket.h"
#include "common/TcpSocketTable.h"
#include "platform/Event.h"

namespace zorva {

class NameLookup;

inline constexpr std::chrono::milliseconds PLAYER_POLL{1000};
// How long the launcher leaves the port alone after it released it or
// started the player.
inline constexpr std::chrono::milliseconds RELEASE_HOLD = std::chrono::seconds(10);
inline constexpr std::chrono::milliseconds STOP_WAIT{2000};
// Pause before the next try when the port cannot be bound.
inline constexpr std::chrono::milliseconds LISTEN_RETRY{100};

// What the service asks of the world; the defaults are the real ones.
struct ServiceHooks {
    std::function<bool()> isPlayerRunning;
    std::function<void()> startPlayer;
    // Whether the plug-in's own access check admits the peer; a name is
    // looked up through `lookup`.
    std::function<bool(std::uint32_t addressNetworkOrder, NameLookup& lookup)> isPeerAdmitted;
    // The peer check's lookups, which Stop cancels. Never null.
    std::shared_ptr<NameLookup> nameLookup;
    // The port to listen on, read before every listen.
    std::function<std::uint16_t()> serverPort;
    // Whether the loopback peer at `peer`, connected to our end `server`,
    // is a program of the launcher's own user.
    std::function<bool(TcpEnd peer, TcpEnd server)> isOwnUsersPeer;
};

ServiceHooks DefaultServiceHooks();

// The plug-in's rule, read afresh from the PC's store: ActiveSync mode
// admits the computer name, TCP/IP mode the "RemoteHost". Only a name rule
// looks the peer's name up.
bool IsPeerAdmittedBySettings(std::uint32_t addressNetworkOrder, NameLookup& lookup);

struct ServiceState {
    ServiceState(ServiceHooks serviceHooks, std::chrono::milliseconds poll,
                 std::chrono::milliseconds hold)
        : hooks(std::move(serviceHooks)), playerPoll(poll), releaseHold(hold) {}

    const ServiceHooks hooks;
    const std::chrono::milliseconds playerPoll;
    const std::chrono::milliseconds releaseHold;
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
    // `playerPoll` and `releaseHold` are not negative.
    explicit LauncherService(ServiceHooks hooks = DefaultServiceHooks(),
                             std::chrono::milliseconds playerPoll = PLAYER_POLL,
                             std::chrono::milliseconds releaseHold = RELEASE_HOLD);
    ~LauncherService();
    LauncherService(const LauncherService&) = delete;
    LauncherService& operator=(const LauncherService&) = delete;

    void Start();
    // Clears the running flag, wakes the loop (and cancels its name lookup)
    // and waits at most `wait` for it to end. True when it ended (or never
    // ran); a loop that did not end in time is joined by the destructor.
    bool Stop(std::chrono::milliseconds wait = STOP_WAIT);
    bool IsRunning() const;

private:
    std::shared_ptr<ServiceState> state_;
    std::thread thread_;
};

}  // namespace zorva
