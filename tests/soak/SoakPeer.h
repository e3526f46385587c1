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
};

}  // namespace zorva::soak
