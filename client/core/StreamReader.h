#pragma once
// Reads a connection's bytes in large blocks and hands them out in the sizes
// the packets ask for, so a stream of small packets costs one system call
// per block instead of two per packet. One reader per connection, used by
// that connection's receive thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorva {

class CNetSocket;

inline constexpr std::size_t STREAM_READ_BLOCK = 64 * 1024;

class StreamReader {
public:
    explicit StreamReader(CNetSocket& socket, std::size_t block = STREAM_READ_BLOCK);

    // Like CNetSocket::ReceiveExact: `length` bytes into `target`, or -1 with
    // the socket's LastError telling why. Bytes that arrived before a failure
    // stay here for the next call. A length of 0 returns 0 and reads nothing.
    int ReceiveExact(void* target, int length, std::chrono::seconds timeout);

    // Bytes received but not yet handed out.
    std::size_t Buffered() const { return end_ - begin_; }

private:
    CNetSocket& socket_;
    const std::size_t block_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;  // first byte not yet handed out
    std::size_t end_ = 0;    // one past the last byte received
};

}  // namespace zorva
