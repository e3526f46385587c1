#pragma once
// Another process's TCP sockets, found through the kernel's socket table
// (common/TcpSocketTable) and the process's open descriptors, so a test can
// see its connection (or its own attempt) without touching the port.

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <vector>

#include "common/TcpSocketTable.h"

namespace zorva::test {

using zorva::TcpState;
using TcpSocket = zorva::TcpSocketEntry;

// The socket inodes among `pid`'s open descriptors.
std::set<std::uint64_t> SocketInodesOf(pid_t pid);

// `pid`'s sockets in `state` whose remote port (for a listener: local
// port) is `port`.
std::vector<TcpSocket> SocketsOf(pid_t pid, TcpState state, std::uint16_t port);

}  // namespace zorva::test
