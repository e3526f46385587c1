#pragma once
// The status thread: polls the player whenever it may have changed and
// sends PKT_STATUS to a greeted client whenever a record is due: when it
// shows something the last record sent did not (any field but the running
// position, or a jump of the position), after a command, and more than
// 9000 ms after the last one, for the running position. With a host that
// tells of changes it sleeps until one (or the 9.5 s beat); with any other
// host it polls every 500 ms.
//
// Thread rules: StatusLoop runs on the status thread and is the only
// caller of everything here but Stop, which any thread may call.

#include <atomic>
#include <chrono>
#include <optional>

#include "plugin/ClientChannel.h"
#include "plugin/PlayerChanges.h"
#include "plugin/PlayerLink.h"
#include "plugin/ServerEnvironment.h"
#include "protocol/StatusRecord.h"

namespace zorva {

class StatusPublisher {
public:
    // All four must outlive the publisher; `changes` is what the channel
    // wakes the status thread with, and its poll beat is the thread's.
    StatusPublisher(const ServerEnvironment& env, const PlayerLink& player, ClientChannel& channel,
                    PlayerChanges& changes);

    void StatusLoop();
    // Ends StatusLoop within one poll.
    void Stop();

private:
    // How long to sleep when nothing changes: until the next record falls
    // due by the clock, or a poll beat to retry a due one that did not go.
    std::chrono::milliseconds UntilNextLook() const;

    const ServerEnvironment& env_;
    const PlayerLink& playerWindow;  // null until the server thread found it
    ClientChannel& channel_;
    PlayerChanges& changes_;
    std::atomic<bool> statusRunning{true};
    std::optional<StatusRecord> lastSent_;  // the last record that went out whole
};

}  // namespace zorva
