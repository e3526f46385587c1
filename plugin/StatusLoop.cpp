// The status thread: poll the player every 500 ms and send PKT_STATUS to a
// greeted client whenever a record is due.

#include <array>

#include "plugin/CServerApp.h"
#include "plugin/StatusPoll.h"

namespace zorva {

void CServerApp::StatusLoop() {
    lastStatusTick = 0;
    StatusPoll poll;
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> packet{};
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
        stop.SleepFor(STATUS_POLL_MS);
    }
    statusDone.Set();
}

}  // namespace zorva
