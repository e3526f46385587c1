#pragma once
// A plain TCP client on 127.0.0.1 for talking to the server under test,
// with millisecond time-outs. Test thread only.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "protocol/Packet.h"

namespace zorva::test {

using Bytes = std::vector<std::uint8_t>;

// The bytes of `parts` one after the other.
Bytes Concat(std::initializer_list<std::span<const std::uint8_t>> parts);

struct ReceivedPacket {
    PacketHeader header;
    Bytes payload;
};

class LoopbackClient {
public:
    LoopbackClient() = default;
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Retries until something accepts on the port or `timeout` passes.
    bool Connect(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Close();
    // Ends the sending direction only: the server reads the end of the
    // stream while this side still sees what it does.
    void ShutdownSend();
    std::uint16_t LocalPort() const;

    bool Send(const Bytes& bytes);
    bool SendCommand(std::uint16_t code, std::uint32_t argument = 0);

    enum class ReadResult { Ok, TimedOut, Closed };
    // Exactly `count` bytes, or the reason there are not.
    ReadResult ReadExact(Bytes& bytes, std::size_t count, std::chrono::milliseconds timeout);
    std::optional<Bytes> Read(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // One plug-in packet: header, and the payload its length announces.
    std::optional<ReceivedPacket> ReadPacket(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The next packet with this code, skipping others (status records).
    std::optional<ReceivedPacket> ReadUntil(
        std::uint16_t code, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when nothing arrives within `quiet`.
    bool NothingWithin(std::chrono::milliseconds quiet);
    // Reads and drops packets until the server closes the connection.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    int fd_ = -1;
};

}  // namespace zorva::test
