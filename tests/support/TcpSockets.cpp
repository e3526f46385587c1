#include "tests/support/TcpSockets.h"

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
#include <filesystem>
#include <string>

namespace zorva::test {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

TcpSocket FromMessage(const nlmsghdr* header) {
    const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    TcpSocket socket;
    socket.localPort = ntohs(message->id.idiag_sport);
    socket.remotePort = ntohs(message->id.idiag_dport);
    socket.state = message->idiag_state;
    socket.inode = message->idiag_inode;
    int length = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
    for (auto* attribute = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type != INET_DIAG_INFO)
            continue;
        // Older kernels send a shorter record; the missing fields stay 0.
        tcp_info info{};
        std::memcpy(&info, RTA_DATA(attribute),
                    std::min<std::size_t>(RTA_PAYLOAD(attribute), sizeof info));
        socket.bytesReceived = info.tcpi_bytes_received;
    }
    return socket;
}

}  // namespace

std::vector<TcpSocket> ListTcpSockets() {
    const Descriptor netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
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
    alignas(nlmsghdr) char buffer[32 * 1024];
    for (;;) {
        const ssize_t received = ::recv(netlink.get(), buffer, sizeof buffer, 0);
        if (received <= 0)
            return {};
        auto left = static_cast<std::uint32_t>(received);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == NLMSG_DONE)
                return sockets;
            if (header->nlmsg_type == NLMSG_ERROR)
                return {};
            sockets.push_back(FromMessage(header));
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
