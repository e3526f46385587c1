#pragma once
// A raw loopback TCP peer for the soak runs: connects from 127.0.0.1 only,
// can shrink its receive buffer to stall a sender, and can vanish with a
// reset instead of an orderly close. One thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/Packet.h"

namespace zorva::soak {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

class SoakPeer {
public:
    SoakPeer() = default;
    ~SoakPeer();
    SoakPeer(const SoakPeer&) = delete;
    SoakPeer& operator=(const SoakPeer&) = delete;

    // `receiveBuffer` > 0 sets SO_RCVBUF before the connect.
    bool Connect(std::uint16_t port, int receiveBuffer = 0);
    bool Send(const Bytes& bytes);
    // Sends `bytes` by `deadline` while reading what the other side sends
    // meanwhile, so a program that answers every request never blocks on a
    // full send buffer. What was read waits for Read() and ReadHeader().
    bool SendWhileReading(const Bytes& bytes, std::chrono::steady_clock::time_point deadline);
    // Drops the whole packets among what waits, keeping a partial last one.
    void DropWholePackets();
    // Exactly `count` bytes within `timeout`.
    std::optional<Bytes> Read(std::size_t count, milliseconds timeout);
    std::optional<PacketHeader> ReadHeader(milliseconds timeout);
    // True when the peer closes (or resets) within `timeout`; drops data.
    bool ClosedWithin(milliseconds timeout);
    void Close();
    // Closes with a reset, as a client whose device vanished.
    void Vanish();

private:
    int fd_ = -1;
    Bytes received_;  // read by SendWhileReading, not yet taken
};

}  // namespace zorva::soak
