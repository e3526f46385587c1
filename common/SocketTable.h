#pragma once
// The kernel's tables of TCP sockets (/proc/net/tcp, /proc/net/tcp6), which
// list every socket of the machine with its two ends, its user and its
// inode. Callable from any thread.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zorva {

// One IPv4 socket; IPv4-mapped rows of tcp6 count as IPv4 too.
struct SocketRow {
    std::uint32_t localAddress = 0;  // network order
    std::uint16_t localPort = 0;
    std::uint32_t remoteAddress = 0;  // network order
    std::uint16_t remotePort = 0;
    std::uint32_t uid = 0;
    // 0 while an incoming connection waits in its listener's accept queue:
    // no program holds it yet.
    std::uint64_t inode = 0;
};

// The IPv4 rows of one table's text; the heading and other rows are left out.
std::vector<SocketRow> ParseSocketTable(std::string_view table);

// The IPv4 rows of both of this machine's tables.
std::vector<SocketRow> ReadSocketTables();

}  // namespace zorva
