// The status thread: poll the player every 500 ms, and at once after a
// command, and send PKT_STATUS to a greeted client whenever a record is due.

#include <array>
#include <chrono>

#include "plugin/CServerApp.h"
#include "plugin/StatusPoll.h"

namespace zorva {

void CServerApp::StatusLoop() {
    using Clock = std::chrono::steady_clock;
    const auto beat =
        std::chrono::milliseconds(env.statusPollMs > 0 ? env.statusPollMs : STATUS_POLL_MS);
    lastStatusTick = 0;
    StatusPoll poll;
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> packet{};
    auto nextBeat = Clock::now() + beat;
    while (statusRunning) {
        const std::uint32_t requestsBefore = statusRequests;
        const StatusRecord record = poll.Read(playerWindow);
        if (record.title != lastTitle) {
            lastStatusTick = 0;
            lastTitle = record.title;
        }
        if (IsStatusDue(Tick(), lastStatusTick) && !playlistBusy && greeted) {
            const std::uint16_t size = BuildStatusPacket(record, packet);
            std::lock_guard lock(sendMutex);
            // Checked again under the lock: the connection may have been
            // replaced or a playlist stream begun since.
            if (size > 0 && greeted && !playlistBusy &&
                client.SendExact(packet.data(), size, SEND_TIMEOUT_S) == size &&
                statusRequests == requestsBefore)
                lastStatusTick = Tick();
        }
        // A command's wake-up polls in between and leaves the beat where it
        // was; a beat missed by a slow poll is not made up.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextBeat - Clock::now());
        if (wait.count() <= 0 || !statusWake.Wait(static_cast<int>(wait.count()))) {
            nextBeat += beat;
            if (const auto now = Clock::now(); nextBeat <= now)
                nextBeat = now + beat;
        }
    }
    statusDone.Set();
}

}  // namespace zorva
