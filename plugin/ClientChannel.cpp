#include "plugin/ClientChannel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cassert>
#include <climits>

#include "plugin/ServerEnvironment.h"

namespace zorva {

bool ClientChannel::Replace(SocketHandle connection) {
    std::lock_guard sendLock(sendMutex_);
    std::lock_guard socketLock(socketMutex_);
    if (shut_) {
        CNetSocket late;
        late.Attach(connection);  // closed by its destructor
        return false;
    }
    client.Close();
    greeted = false;
    // A record is a few hundred bytes: without this, one that follows an
    // unacknowledged one waits for the client's delayed acknowledgement,
    // 40 ms on Linux. The playlist goes in large sends either way.
    const int noDelay = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    client.Attach(connection);
    return true;
}

void ClientChannel::Greet(std::span<const std::uint8_t> hello) {
    {
        std::lock_guard lock(sendMutex_);
        SendWhole(hello);
        greeted = true;
    }
    // A status thread asleep until the next change would otherwise keep a
    // record that is due by the clock from this client for up to 9.5 s.
    statusWake_.Notify();
}

void ClientChannel::Refuse(std::span<const std::uint8_t> refused) {
    std::lock_guard lock(sendMutex_);
    SendWhole(refused);
    client.Close();
}

void ClientChannel::Shut() {
    {
        std::lock_guard lock(socketMutex_);
        shut_ = true;
        client.Close();
    }
    statusWake_.Notify();
}

void ClientChannel::StreamPlaylist(const PlayerLink& player) {
    SendPlaylist(player, *this, playlistBusy);
}

bool ClientChannel::SendPacket(std::span<const std::uint8_t> packet) {
    std::lock_guard lock(sendMutex_);
    return SendWhole(packet);
}

bool ClientChannel::SendWhole(std::span<const std::uint8_t> bytes) {
    // Packets and the playlist's gathered sends are a few hundred
    // kilobytes at the most.
    assert(bytes.size() <= INT_MAX);
    const auto length = static_cast<int>(bytes.size());
    return client.SendExact(bytes.data(), length, SEND_TIMEOUT) == length;
}

void ClientChannel::RequestStatusForCommand() {
    {
        std::lock_guard lock(sendMutex_);
        ++statusRequests_;
        lastStatusTick = 0;
    }
    statusWake_.Notify();
}

bool ClientChannel::SendStatus(std::span<const std::uint8_t> record, std::uint32_t requestsBefore,
                               const std::function<std::uint32_t()>& sentTick) {
    std::lock_guard lock(sendMutex_);
    // Checked again under the lock: the connection may have been replaced
    // or a playlist stream begun since the caller looked.
    if (record.empty() || !greeted || playlistBusy || !SendWhole(record))
        return false;
    if (statusRequests_ == requestsBefore)
        lastStatusTick = sentTick();
    return true;
}

}  // namespace zorva
