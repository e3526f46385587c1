#pragma once
// A fuzz input as the bytes a peer sent: one end of a local socket pair
// holds them followed by the peer's close, the other end is the
// CNetSocket the reader under test reads from.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "common/CNetSocket.h"

namespace zorva::fuzz {

// Larger inputs would not fit the pair's buffer without a writer thread.
inline constexpr std::size_t MAX_STREAM_INPUT = 64 * 1024;

// False when the pair cannot be made or does not take the whole input.
inline bool FeedStream(CNetSocket& reader, const std::uint8_t* data, std::size_t size) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::send(ends[1], data + written, size - written, MSG_DONTWAIT);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
    reader.Attach(ends[0]);
    return written == size;
}

}  // namespace zorva::fuzz
