#pragma once
// The kernel's table of TCP sockets, asked through sock_diag: every socket
// of the machine with its two ends, its state, its user and its inode.
// Callable from any thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

// TCP states as the kernel numbers them.
enum class TcpState : std::uint8_t { Established = 1, SynSent = 2, Listen = 10 };

// One end of a connection; a listener's other end is 0.0.0.0:0.
struct TcpEnd {
    std::uint32_t addressNetworkOrder = 0;
    std::uint16_t port = 0;
};

struct TcpSocketEntry {
    TcpEnd local;
    TcpEnd remote;
    std::uint8_t state = 0;  // a TcpState, or another of the kernel's
    std::uint32_t uid = 0;
    // 0 while an incoming connection waits in its listener's accept queue:
    // no program holds it yet.
    std::uint64_t inode = 0;
    std::uint64_t bytesReceived = 0;
};

// The socket whose own end is `local` and whose other end is `remote`, when
// it is in `state`. An IPv4 connection on an IPv6 socket counts too (its
// ends then read as IPv4-mapped addresses). Nullopt when there is none or
// the kernel cannot be asked.
std::optional<TcpSocketEntry> FindTcpSocket(TcpEnd local, TcpEnd remote, TcpState state);

// Every IPv4 socket of the machine, for finding one whose ends are not all
// known (another process's connection); empty when the kernel cannot be
// asked.
std::vector<TcpSocketEntry> ListTcpSockets();

}  // namespace zorva
