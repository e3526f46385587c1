#pragma once
// A raw TCP client on 127.0.0.1 for driving the launcher's service, and
// small probes of a port. Test thread only.

#include <chrono>
#include <cstdint>
#include <vector>

namespace zorva::test {

class LoopbackPeer {
public:
    LoopbackPeer() = default;
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    // One attempt; false when nothing accepts on the port.
    bool Connect(std::uint16_t port);
    // Retries until something accepts or `timeout` passes.
    bool ConnectWhenListening(std::uint16_t port,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool Send(const std::vector<std::uint8_t>& bytes);
    // Exactly `count` bytes, or fewer when the time runs out or the peer
    // closes first.
    std::vector<std::uint8_t> Receive(std::size_t count, std::chrono::milliseconds timeout);
    // True when the other side closes the connection within `timeout`
    // (data that arrives meanwhile is read and dropped).
    bool ClosedByPeerWithin(std::chrono::milliseconds timeout);
    void Close();

private:
    int fd_ = -1;
};

// True when a listening socket on all addresses could take the port right
// now, as the plug-in's would (no address reuse).
bool PortIsFree(std::uint16_t port);

std::vector<std::uint8_t> Header(std::uint16_t code, std::uint16_t length);

}  // namespace zorva::test
