#pragma once
// The status thread: polls the player every 500 ms, and at once after a
// command, and sends PKT_STATUS to a greeted client whenever a record is
// due.
//
// Thread rules: StatusLoop runs on the status thread and is the only
// caller of everything here but Stop, which any thread may call.

#include <atomic>
#include <string>

#include "plugin/ClientChannel.h"
#include "plugin/PlayerLink.h"
#include "plugin/ServerEnvironment.h"

namespace zorva {

class StatusPublisher {
public:
    // All three must outlive the publisher.
    StatusPublisher(const ServerEnvironment& env, const PlayerLink& player, ClientChannel& channel)
        : env_(env), playerWindow(player), channel_(channel) {}

    void StatusLoop();
    // Ends StatusLoop within one poll.
    void Stop();

private:
    const ServerEnvironment& env_;
    const PlayerLink& playerWindow;  // null until the server thread found it
    ClientChannel& channel_;
    std::atomic<bool> statusRunning{true};
    std::string lastTitle;
};

}  // namespace zorva
