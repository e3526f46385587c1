#include "plugin/StatusPublisher.h"

#include <algorithm>
#include <array>

#include "plugin/StatusPoll.h"

namespace zorva {

StatusPublisher::StatusPublisher(const ServerEnvironment& env, const PlayerLink& player,
                                 ClientChannel& channel, PlayerChanges& changes)
    : env_(env), playerWindow(player), channel_(channel), changes_(changes) {}

void StatusPublisher::Stop() {
    statusRunning = false;
    changes_.Stop();
}

void StatusPublisher::StatusLoop() {
    channel_.MakeStatusDueAtNextLook();
    StatusPoll poll;
    std::optional<PolledPosition> lastPolled;
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> packet{};
    while (statusRunning) {
        // The server thread finds the window; until then the host is polled.
        changes_.Watch(playerWindow.Window());
        const std::uint32_t requestsBefore = channel_.StatusRequests();
        const StatusRecord record = poll.Read(playerWindow);
        if (!lastSent_ || ShowsChange(*lastSent_, record) ||
            (lastPolled && PositionJumped(*lastPolled, poll.Position())))
            channel_.MakeStatusDueAtNextLook();
        lastPolled = poll.Position();
        if (IsStatusDue(Tick(env_), channel_.LastStatusTick()) && !channel_.PlaylistBusy() &&
            channel_.Greeted()) {
            const std::uint16_t size = BuildStatusPacket(record, packet);
            if (channel_.SendStatus(std::span(packet.data(), size), requestsBefore,
                                    [this] { return Tick(env_); }))
                lastSent_ = record;
        }
        changes_.Wait(UntilNextLook());
    }
    // Before the plug-in's quit returns, while the library is still loaded.
    changes_.Unwatch();
}

std::chrono::milliseconds StatusPublisher::UntilNextLook() const {
    const std::uint32_t sinceSend = Tick(env_) - channel_.LastStatusTick();
    const std::chrono::milliseconds pollBeat = changes_.PollBeat();
    const std::chrono::milliseconds beat = STATUS_INTERVAL + pollBeat;
    if (std::chrono::milliseconds{sinceSend} > STATUS_INTERVAL) {
        // Due: a send that failed is tried again at the poll beat; without
        // a client the next change or the beat will do.
        return channel_.Greeted() && !channel_.PlaylistBusy() ? pollBeat : beat;
    }
    return std::max(beat - std::chrono::milliseconds{sinceSend}, std::chrono::milliseconds{1});
}

}  // namespace zorva
