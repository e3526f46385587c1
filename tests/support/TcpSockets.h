#pragma once
// The machine's IPv4 TCP sockets as the kernel lists them, so a test can
// see another process's connection (or its own attempt) without touching
// the port.

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <vector>

namespace zorva::test {

// TCP states as the kernel numbers them.
enum class TcpState : std::uint8_t { Established = 1, SynSent = 2, Listen = 10 };

struct TcpSocket {
    std::uint16_t localPort = 0;
    std::uint16_t remotePort = 0;
    std::uint8_t state = 0;
    std::uint64_t inode = 0;
    std::uint64_t bytesReceived = 0;
};

// Empty when the kernel cannot be asked.
std::vector<TcpSocket> ListTcpSockets();

// The socket inodes among `pid`'s open descriptors.
std::set<std::uint64_t> SocketInodesOf(pid_t pid);

// `pid`'s sockets in `state` whose remote port (for a listener: local
// port) is `port`.
std::vector<TcpSocket> SocketsOf(pid_t pid, TcpState state, std::uint16_t port);

}  // namespace zorva::test
