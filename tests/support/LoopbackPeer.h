#pragma once
// A raw TCP client on 127.0.0.1 for talking to a program under test: the
// plug-in's server, the launcher's service, the soak's targets. Time-outs
// in milliseconds; it can shrink its receive buffer to stall a sender and
// vanish with a reset. One thread at a time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva::test {

using Bytes = std::vector<std::uint8_t>;

// The bytes of `parts` one after the other.
Bytes Concat(std::initializer_list<std::span<const std::uint8_t>> parts);
// A packet header as the wire carries it.
Bytes Header(std::uint16_t code, std::uint16_t length);

// True when a listening socket on all addresses could take the port right
// now, as the plug-in's would (no address reuse).
bool PortIsFree(std::uint16_t port);

struct ReceivedPacket {
    PacketHeader header;
    Bytes payload;
};

class LoopbackPeer {
public:
    LoopbackPeer() = default;
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    // One attempt; false when nothing accepts on the port. `receiveBuffer`
    // > 0 sets SO_RCVBUF before the connect.
    bool Connect(std::uint16_t port, int receiveBuffer = 0);
    // Retries until something accepts or `timeout` passes.
    bool ConnectWhenListening(std::uint16_t port,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Close();
    // Closes with a reset, as a client whose device vanished.
    void Vanish();
    // Ends the sending direction only: the other side reads the end of the
    // stream while this side still sees what it does.
    void ShutdownSend();
    std::uint16_t LocalPort() const;

    bool Send(const Bytes& bytes);
    bool SendCommand(std::uint16_t code, std::uint32_t argument = 0);
    // Sends `bytes` by `deadline` while reading what the other side sends
    // meanwhile, so a program that answers every request never blocks on a
    // full send buffer. What was read waits for the reads below.
    bool SendWhileReading(const Bytes& bytes, std::chrono::steady_clock::time_point deadline);
    // Drops the whole packets among what waits, keeping a partial last one.
    void DropWholePackets();

    // Exactly `count` bytes within `timeout`.
    std::optional<Bytes> Read(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Up to `count` bytes: fewer when the time runs out or the other side
    // closes first.
    Bytes Receive(std::size_t count, std::chrono::milliseconds timeout);
    std::optional<PacketHeader> ReadHeader(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // One plug-in packet: header, and the payload its length announces.
    std::optional<ReceivedPacket> ReadPacket(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The next packet with this code, skipping others (status records).
    std::optional<ReceivedPacket> ReadUntil(
        std::uint16_t code, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Status records until one satisfies `wanted`.
    std::optional<StatusRecord> ReadStatusUntil(
        const std::function<bool(const StatusRecord&)>& wanted,
        std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // True when nothing arrives within `quiet`.
    bool NothingWithin(std::chrono::milliseconds quiet);
    // True when the other side closes (or resets) the connection within
    // `timeout`; what arrives meanwhile, and what waits, is dropped.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    enum class ReadResult { Ok, TimedOut, Closed };
    // Appends to `bytes` until it holds `count`, what waits first.
    ReadResult ReadInto(Bytes& bytes, std::size_t count, std::chrono::milliseconds timeout);

    int fd_ = -1;
    Bytes received_;  // read by SendWhileReading, not yet taken
};

}  // namespace zorva::test
