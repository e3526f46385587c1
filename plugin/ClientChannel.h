#pragma once
// The client connection that the server thread and the status thread share,
// and the rules for sending on it.
//
// Thread rules: any thread may call. The server thread replaces the
// connection, receives on it and streams the playlist; the status thread
// sends records; StopServer shuts it from the user-interface thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "common/CNetSocket.h"
#include "common/ThreadSafety.h"
#include "platform/Event.h"
#include "plugin/PlayerLink.h"
#include "plugin/SendPlaylist.h"

namespace zorva {

class ClientChannel final : private PacketSink {
public:
    // Ends the previous connection and takes `connection`, not yet greeted.
    // False, with `connection` closed, once the channel has been shut.
    bool Replace(SocketHandle connection) EXCLUDES(sendMutex, socketMutex);
    // PKT_HELLO; from then on status records go to this connection.
    void Greet(std::span<const std::uint8_t> hello) EXCLUDES(sendMutex);
    // PKT_REFUSED, then the close.
    void Refuse(std::span<const std::uint8_t> refused) EXCLUDES(sendMutex);
    // Closes the connection for good, waking a receive or send blocked on
    // it; later replacements are refused.
    void Shut() EXCLUDES(socketMutex);

    // The connection, for receiving and closing; sends go through the
    // members below.
    CNetSocket& Connection() { return client; }

    // The playlist stream, with status records kept out of it.
    void StreamPlaylist(const PlayerLink& player);

    // A carried-out command: a record is due at once, and the status
    // thread is woken for it.
    void MarkStatusDue() EXCLUDES(sendMutex);
    // A changed title: a record is due at the next poll.
    void MakeStatusDue() { lastStatusTick = 0; }
    std::uint32_t LastStatusTick() const { return lastStatusTick; }
    // Bumped with every command; a record that was read before a command
    // does not count as the record for it.
    std::uint32_t StatusRequests() const { return statusRequests; }
    // Sends a status record unless the connection is not greeted or a
    // stream runs. It counts as sent (at `sentTick()`) only when whole and
    // no command came after `requestsBefore`.
    void SendStatus(std::span<const std::uint8_t> record, std::uint32_t requestsBefore,
                    const std::function<std::uint32_t()>& sentTick) EXCLUDES(sendMutex);
    // Waits up to `timeoutMs` for MarkStatusDue or WakeStatus; true when woken.
    bool WaitStatusWake(int timeoutMs) { return statusWake.Wait(timeoutMs); }
    void WakeStatus() { statusWake.Set(); }

    bool Greeted() const { return greeted != 0; }
    bool PlaylistBusy() const { return playlistBusy != 0; }

private:
    // A whole packet, under sendMutex.
    bool SendPacket(std::span<const std::uint8_t> packet) override EXCLUDES(sendMutex);

    CNetSocket client;
    std::atomic<std::uint32_t> lastStatusTick{0};
    std::atomic<int> playlistBusy{0};
    std::atomic<int> greeted{0};
    std::atomic<std::uint32_t> statusRequests{0};
    Event statusWake;

    // Every send on `client`, its replacement, the writes of `greeted`, and
    // the update of `lastStatusTick` after a send happen under sendMutex, so
    // packets never interleave and no status goes to a connection that is
    // being replaced. Lock order: sendMutex, then socketMutex.
    Mutex sendMutex;
    // Orders a replacement against Shut's close, so a shut can never miss
    // a connection; Shut does not wait for a send in progress.
    Mutex socketMutex ACQUIRED_AFTER(sendMutex);
    bool shut GUARDED_BY(socketMutex) = false;
};

}  // namespace zorva
