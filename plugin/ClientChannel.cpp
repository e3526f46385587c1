#include "plugin/ClientChannel.h"

#include "plugin/ServerEnvironment.h"

namespace zorva {

bool ClientChannel::Replace(SocketHandle connection) {
    std::lock_guard sendLock(sendMutex);
    std::lock_guard socketLock(socketMutex);
    if (shut) {
        CNetSocket late;
        late.Attach(connection);  // closed by its destructor
        return false;
    }
    client.Close();
    greeted = 0;
    client.Attach(connection);
    return true;
}

void ClientChannel::Greet(std::span<const std::uint8_t> hello) {
    std::lock_guard lock(sendMutex);
    client.SendExact(hello.data(), static_cast<int>(hello.size()), SEND_TIMEOUT_S);
    greeted = 1;
}

void ClientChannel::Refuse(std::span<const std::uint8_t> refused) {
    std::lock_guard lock(sendMutex);
    client.SendExact(refused.data(), static_cast<int>(refused.size()), SEND_TIMEOUT_S);
    client.Close();
}

void ClientChannel::Shut() {
    {
        std::lock_guard lock(socketMutex);
        shut = true;
        client.Close();
    }
    statusWake.Set();
}

void ClientChannel::StreamPlaylist(const PlayerLink& player) {
    SendPlaylist(player, *this, playlistBusy);
}

bool ClientChannel::SendPacket(std::span<const std::uint8_t> packet) {
    const auto length = static_cast<int>(packet.size());
    std::lock_guard lock(sendMutex);
    return client.SendExact(packet.data(), length, SEND_TIMEOUT_S) == length;
}

void ClientChannel::MarkStatusDue() {
    {
        std::lock_guard lock(sendMutex);
        ++statusRequests;
        lastStatusTick = 0;
    }
    statusWake.Set();
}

void ClientChannel::SendStatus(std::span<const std::uint8_t> record, std::uint32_t requestsBefore,
                               const std::function<std::uint32_t()>& sentTick) {
    const auto size = static_cast<int>(record.size());
    std::lock_guard lock(sendMutex);
    // Checked again under the lock: the connection may have been replaced
    // or a playlist stream begun since the caller looked.
    if (size > 0 && greeted && !playlistBusy &&
        client.SendExact(record.data(), size, SEND_TIMEOUT_S) == size &&
        statusRequests == requestsBefore)
        lastStatusTick = sentTick();
}

}  // namespace zorva
