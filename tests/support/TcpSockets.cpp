/*
 * Finds a process's TCP sockets by joining two sources: the inodes behind its /proc/<pid>/fd links
 * and the entries from ListTcpSockets, keeping entries whose inode belongs to the process and
 * whose state and port match.
 */
#include "tests/support/TcpSockets.h"

#include <filesystem>
#include <string>

namespace zorva::test {

std::set<std::uint64_t> SocketInodesOf(pid_t pid) {
    namespace fs = std::filesystem;
    std::set<std::uint64_t> inodes;
    std::error_code error;
    // A descriptor folder that cannot be opened, for example for a process that has exited, yields
    // an empty set.
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.rfind("socket:[", 0) == 0)
            inodes.insert(std::stoull(target.substr(8)));
    }
    return inodes;
}

std::vector<TcpSocket> SocketsOf(pid_t pid, TcpState state, std::uint16_t port) {
    const std::set<std::uint64_t> inodes = SocketInodesOf(pid);
    std::vector<TcpSocket> found;
    for (const TcpSocket& socket : ListTcpSockets()) {
        // Listeners are matched on their local port, all other states on the remote port, and the
        // state is compared as its raw byte value.
        const std::uint16_t matched =
            state == TcpState::Listen ? socket.local.port : socket.remote.port;
        if (socket.state == static_cast<std::uint8_t>(state) && matched == port &&
            inodes.count(socket.inode) != 0)
            found.push_back(socket);
    }
    return found;
}

}  // namespace zorva::test
