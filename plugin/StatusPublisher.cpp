#include "plugin/StatusPublisher.h"

#include <array>
#include <chrono>

#include "plugin/StatusPoll.h"

namespace zorva {

void StatusPublisher::Stop() {
    statusRunning = 0;
    channel.WakeStatus();
}

void StatusPublisher::StatusLoop() {
    using Clock = std::chrono::steady_clock;
    const auto beat =
        std::chrono::milliseconds(env.statusPollMs > 0 ? env.statusPollMs : STATUS_POLL_MS);
    channel.MakeStatusDue();
    StatusPoll poll;
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> packet{};
    auto nextBeat = Clock::now() + beat;
    while (statusRunning) {
        const std::uint32_t requestsBefore = channel.StatusRequests();
        const StatusRecord record = poll.Read(playerWindow);
        if (record.title != lastTitle) {
            channel.MakeStatusDue();
            lastTitle = record.title;
        }
        if (IsStatusDue(Tick(env), channel.LastStatusTick()) && !channel.PlaylistBusy() &&
            channel.Greeted()) {
            const std::uint16_t size = BuildStatusPacket(record, packet);
            channel.SendStatus(std::span(packet.data(), size), requestsBefore,
                               [this] { return Tick(env); });
        }
        // A command's wake-up polls in between and leaves the beat where it
        // was; a beat missed by a slow poll is not made up.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextBeat - Clock::now());
        if (wait.count() <= 0 || !channel.WaitStatusWake(static_cast<int>(wait.count()))) {
            nextBeat += beat;
            if (const auto now = Clock::now(); nextBeat <= now)
                nextBeat = now + beat;
        }
    }
}

}  // namespace zorva
