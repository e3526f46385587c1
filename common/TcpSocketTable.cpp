#include "common/TcpSocketTable.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorva {
namespace {

class NetlinkSocket {
public:
    NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~NetlinkSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int Fd() const { return fd_; }

private:
    const int fd_;
};

// Records are copied out of the buffer, so no pointer into it needs the
// records' alignment.
template <typename Record>
Record Read(const char* at) {
    Record record{};
    std::memcpy(&record, at, sizeof record);
    return record;
}

// The IPv4 address of a socket end: the first word of an AF_INET end, the
// last of an IPv4-mapped AF_INET6 one. The kernel gives both in network
// order.
std::uint32_t Ipv4Of(const inet_diag_msg& diag, const __be32 (&address)[4]) {
    return diag.idiag_family == AF_INET6 ? address[3] : address[0];
}

// One SOCK_DIAG_BY_FAMILY answer: the socket, then its attributes.
TcpSocketEntry FromMessage(const char* message, std::size_t length) {
    const auto diag = Read<inet_diag_msg>(message);
    TcpSocketEntry entry;
    entry.local = {Ipv4Of(diag, diag.id.idiag_src), ntohs(diag.id.idiag_sport)};
    entry.remote = {Ipv4Of(diag, diag.id.idiag_dst), ntohs(diag.id.idiag_dport)};
    entry.state = diag.idiag_state;
    entry.uid = diag.idiag_uid;
    entry.inode = diag.idiag_inode;
    for (std::size_t at = NLMSG_ALIGN(sizeof diag); at + sizeof(rtattr) <= length;) {
        const auto attribute = Read<rtattr>(message + at);
        if (attribute.rta_len < sizeof attribute || at + attribute.rta_len > length)
            break;
        if (attribute.rta_type == INET_DIAG_INFO) {
            // Older kernels send a shorter record; the missing fields stay 0.
            tcp_info info{};
            std::memcpy(&info, message + at + RTA_LENGTH(0),
                        std::min<std::size_t>(attribute.rta_len - RTA_LENGTH(0), sizeof info));
            entry.bytesReceived = info.tcpi_bytes_received;
        }
        at += RTA_ALIGN(attribute.rta_len);
    }
    return entry;
}

// Sends `request` and collects the sockets of the answer: a dump ends with
// NLMSG_DONE, a single socket's answer with its one record. An error (an
// exact socket the kernel does not know answers ENOENT) yields none.
std::vector<TcpSocketEntry> Ask(const inet_diag_req_v2& request, bool dump) {
    const NetlinkSocket netlink;
    if (netlink.Fd() < 0)
        return {};
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0);
    query.request = request;
    if (::send(netlink.Fd(), &query, sizeof query, 0) != static_cast<ssize_t>(sizeof query))
        return {};

    std::vector<TcpSocketEntry> sockets;
    std::vector<char> buffer(32 * 1024);
    for (;;) {
        const ssize_t received = ::recv(netlink.Fd(), buffer.data(), buffer.size(), 0);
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
            if (!dump)
                return sockets;
            at += NLMSG_ALIGN(header.nlmsg_len);
        }
    }
}

inet_diag_req_v2 TcpRequest(std::uint32_t states) {
    inet_diag_req_v2 request{};
    request.sdiag_family = AF_INET;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = states;
    request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    return request;
}

}  // namespace

std::optional<TcpSocketEntry> FindTcpSocket(TcpEnd local, TcpEnd remote, TcpState state) {
    // An AF_INET question finds IPv4 connections on IPv6 sockets as well:
    // the kernel keeps both in one table and matches on the IPv4 ends.
    inet_diag_req_v2 request = TcpRequest(1u << static_cast<unsigned>(state));
    request.id.idiag_src[0] = local.addressNetworkOrder;
    request.id.idiag_sport = htons(local.port);
    request.id.idiag_dst[0] = remote.addressNetworkOrder;
    request.id.idiag_dport = htons(remote.port);
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    const std::vector<TcpSocketEntry> found = Ask(request, false);
    // The kernel looks the ends up as an arriving packet would: a listener
    // answers for any remote end, and the state is not part of the question.
    if (found.size() != 1 || found.front().state != static_cast<std::uint8_t>(state) ||
        found.front().local.port != local.port || found.front().remote.port != remote.port ||
        found.front().remote.addressNetworkOrder != remote.addressNetworkOrder)
        return std::nullopt;
    return found.front();
}

std::vector<TcpSocketEntry> ListTcpSockets() {
    return Ask(TcpRequest(~0u), true);
}

}  // namespace zorva
