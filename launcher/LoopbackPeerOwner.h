#pragma once
// Which user a loopback TCP peer belongs to, read from the kernel's socket
// tables (/proc/net/tcp, /proc/net/tcp6), which list every socket of the
// machine with the user that opened it. Callable from any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorva {

// The peer's end of a connection to our port.
struct TcpPeer {
    std::uint32_t addressNetworkOrder = 0;
    std::uint16_t port = 0;
};

// The user of the socket in one table's text whose own end is `peer` and
// whose other end is on `serverPort`; IPv4-mapped rows of tcp6 count too.
std::optional<std::uint32_t> FindSocketOwner(std::string_view table, TcpPeer peer,
                                             std::uint16_t serverPort);

// True only when the peer's socket is found and belongs to this process's
// user.
bool IsPeerOfThisUser(TcpPeer peer, std::uint16_t serverPort);

}  // namespace zorva
