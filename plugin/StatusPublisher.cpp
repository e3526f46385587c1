#include "plugin/StatusPublisher.h"

#include <array>
#include <chrono>

#include "plugin/StatusPoll.h"

namespace zorva {

void StatusPublisher::Stop() {
    statusRunning = false;
    channel_.WakeStatus();
}

void StatusPublisher::StatusLoop() {
    using Clock = std::chrono::steady_clock;
    const auto beat =
        env_.statusPoll > std::chrono::milliseconds::zero() ? env_.statusPoll : STATUS_POLL;
    channel_.MakeStatusDue();
    StatusPoll poll;
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> packet{};
    auto nextBeat = Clock::now() + beat;
    while (statusRunning) {
        const std::uint32_t requestsBefore = channel_.StatusRequests();
        const StatusRecord record = poll.Read(playerWindow);
        if (record.title != lastTitle) {
            channel_.MakeStatusDue();
            lastTitle = record.title;
        }
        if (IsStatusDue(Tick(env_), channel_.LastStatusTick()) && !channel_.PlaylistBusy() &&
            channel_.Greeted()) {
            const std::uint16_t size = BuildStatusPacket(record, packet);
            channel_.SendStatus(std::span(packet.data(), size), requestsBefore,
                                [this] { return Tick(env_); });
        }
        // A command's wake-up polls in between and leaves the beat where it
        // was; a beat missed by a slow poll is not made up.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextBeat - Clock::now());
        if (wait.count() <= 0 || !channel_.WaitStatusWake(wait)) {
            nextBeat += beat;
            if (const auto now = Clock::now(); nextBeat <= now)
                nextBeat = now + beat;
        }
    }
}

}  // namespace zorva
