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
#include "plugin/PlayerChanges.h"
#include "plugin/PlayerLink.h"
#include "plugin/SendPlaylist.h"

namespace zorva {

class ClientChannel final : private PacketSink {
public:
    // `statusWake` is what the status thread waits on; it must outlive the
    // channel.
    explicit ClientChannel(PlayerChanges& statusWake) : statusWake_(statusWake) {}

    // Ends the previous connection and takes `connection`, not yet greeted.
    // False, with `connection` closed, once the channel has been shut.
    bool Replace(SocketHandle connection) EXCLUDES(sendMutex_, socketMutex_);
    // PKT_HELLO; from then on status records go to this connection. The
    // status thread looks at once whether one is due; the greeting does
    // not make one due.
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

    // A carried-out command: a record is due at once, the status thread is
    // woken for it, and a record read before it no longer counts.
    void RequestStatusForCommand() EXCLUDES(sendMutex_);
    // A record is due at the status thread's next look (the player shows a
    // change); wakes no one and counts as no command.
    void MakeStatusDueAtNextLook() { lastStatusTick = 0; }
    std::uint32_t LastStatusTick() const { return lastStatusTick; }
    // Bumped with every command; a record that was read before a command
    // does not count as the record for it.
    std::uint32_t StatusRequests() const { return statusRequests_; }
    // Sends a status record unless the connection is not greeted or a
    // stream runs; true when it went out whole. It counts as the due record
    // (sent at `sentTick()`) only when no command came after
    // `requestsBefore`.
    bool SendStatus(std::span<const std::uint8_t> record, std::uint32_t requestsBefore,
                    const std::function<std::uint32_t()>& sentTick) EXCLUDES(sendMutex_);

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
    PlayerChanges& statusWake_;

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
