#pragma once
// The client connection that the server thread and the status thread share,
// and the rules for sending on it.
//
// Thread rules: any thread may call. The server thread replaces the
// connection, receives on it and streams the playlist; the status thread
// sends records; StopServer shuts it from the user-interface thread.

#include <atomic>
#include <chrono>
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
    bool Replace(SocketHandle connection) EXCLUDES(sendMutex_, socketMutex_);
    // PKT_HELLO; from then on status records go to this connection.
    void Greet(std::span<const std::uint8_t> hello) EXCLUDES(sendMutex_);
    // PKT_REFUSED, then the close.
    void Refuse(std::span<const std::uint8_t> refused) EXCLUDES(sendMutex_);
    // Closes the connection for good, waking a receive or send blocked on
    // it; later replacements are refused.
    void Shut() EXCLUDES(socketMutex_);

    // The connection, for receiving and closing; sends go through the
    // members below.
    CNetSocket& Connection() { return client; }

    // The playlist stream, with status records kept out of it.
    void StreamPlaylist(const PlayerLink& player);

    // A carried-out command: a record is due at once, and the status
    // thread is woken for it.
    void MarkStatusDue() EXCLUDES(sendMutex_);
    // A changed title: a record is due at the next poll.
    void MakeStatusDue() { lastStatusTick = 0; }
    std::uint32_t LastStatusTick() const { return lastStatusTick; }
    // Bumped with every command; a record that was read before a command
    // does not count as the record for it.
    std::uint32_t StatusRequests() const { return statusRequests_; }
    // Sends a status record unless the connection is not greeted or a
    // stream runs. It counts as sent (at `sentTick()`) only when whole and
    // no command came after `requestsBefore`.
    void SendStatus(std::span<const std::uint8_t> record, std::uint32_t requestsBefore,
                    const std::function<std::uint32_t()>& sentTick) EXCLUDES(sendMutex_);
    // Waits up to `timeout` for MarkStatusDue or WakeStatus; true when woken.
    bool WaitStatusWake(std::chrono::milliseconds timeout);
    void WakeStatus() { statusWake_.Set(); }

    bool Greeted() const { return greeted; }
    bool PlaylistBusy() const { return playlistBusy; }

private:
    // A whole packet, under sendMutex_.
    bool SendPacket(std::span<const std::uint8_t> packet) override EXCLUDES(sendMutex_);
    // Every byte of `bytes` within SEND_TIMEOUT; the caller holds sendMutex_.
    bool SendWhole(std::span<const std::uint8_t> bytes) REQUIRES(sendMutex_);

    CNetSocket client;
    std::atomic<std::uint32_t> lastStatusTick{0};
    std::atomic<bool> playlistBusy{false};
    std::atomic<bool> greeted{false};
    std::atomic<std::uint32_t> statusRequests_{0};
    Event statusWake_;

    // Every send on `client`, its replacement, the writes of `greeted`, and
    // the update of `lastStatusTick` after a send happen under sendMutex_,
    // so packets never interleave and no status goes to a connection that
    // is being replaced. Lock order: sendMutex_, then socketMutex_.
    Mutex sendMutex_;
    // Orders a replacement against Shut's close, so a shut can never miss
    // a connection; Shut does not wait for a send in progress.
    Mutex socketMutex_ ACQUIRED_AFTER(sendMutex_);
    bool shut_ GUARDED_BY(socketMutex_) = false;
};

}  // namespace zorva
