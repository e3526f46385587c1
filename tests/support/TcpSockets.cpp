#include "tests/support/TcpSockets.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/Fd.h"

namespace zorva::test {
namespace {

// Records are copied out of the buffer, so no pointer into it needs the
// records' alignment.
template <typename Record>
Record Read(const char* at) {
    Record record{};
    std::memcpy(&record, at, sizeof record);
    return record;
}

// One SOCK_DIAG_BY_FAMILY answer: the socket, then its attributes.
TcpSocket FromMessage(const char* message, std::size_t length) {
    const auto diag = Read<inet_diag_msg>(message);
    TcpSocket socket;
    socket.localPort = ntohs(diag.id.idiag_sport);
    socket.remotePort = ntohs(diag.id.idiag_dport);
    socket.state = diag.idiag_state;
    socket.inode = diag.idiag_inode;
    for (std::size_t at = NLMSG_ALIGN(sizeof diag); at + sizeof(rtattr) <= length;) {
        const auto attribute = Read<rtattr>(message + at);
        if (attribute.rta_len < sizeof attribute || at + attribute.rta_len > length)
            break;
        if (attribute.rta_type == INET_DIAG_INFO) {
            // Older kernels send a shorter record; the missing fields stay 0.
            tcp_info info{};
            std::memcpy(&info, message + at + RTA_LENGTH(0),
                        std::min<std::size_t>(attribute.rta_len - RTA_LENGTH(0), sizeof info));
            socket.bytesReceived = info.tcpi_bytes_received;
        }
        at += RTA_ALIGN(attribute.rta_len);
    }
    return socket;
}

}  // namespace

std::vector<TcpSocket> ListTcpSockets() {
    const Fd netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (netlink.get() < 0)
        return {};
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~0u;
    query.request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    if (::send(netlink.get(), &query, sizeof query, 0) != static_cast<ssize_t>(sizeof query))
        return {};

    std::vector<TcpSocket> sockets;
    std::vector<char> buffer(32 * 1024);
    for (;;) {
        const ssize_t received = ::recv(netlink.get(), buffer.data(), buffer.size(), 0);
        if (received <= 0)
            return {};
        const auto size = static_cast<std::size_t>(received);
        for (std::size_t at = 0; at + sizeof(nlmsghdr) <= size;) {
            const auto header = Read<nlmsghdr>(buffer.data() + at);
            if (header.nlmsg_len < sizeof header || at + header.nlmsg_len > size)
                return {};
            if (header.nlmsg_type == NLMSG_DONE)
                return sockets;
            if (header.nlmsg_type == NLMSG_ERROR ||
                header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                return {};
            sockets.push_back(
                FromMessage(buffer.data() + at + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN));
            at += NLMSG_ALIGN(header.nlmsg_len);
        }
    }
}

std::set<std::uint64_t> SocketInodesOf(pid_t pid) {
    namespace fs = std::filesystem;
    std::set<std::uint64_t> inodes;
    std::error_code error;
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
        const std::uint16_t matched =
            state == TcpState::Listen ? socket.localPort : socket.remotePort;
        if (socket.state == static_cast<std::uint8_t>(state) && matched == port &&
            inodes.count(socket.inode) != 0)
            found.push_back(socket);
    }
    return found;
}

}  // namespace zorva::test
