/*
 * Raw loopback TCP client the launcher tests drive, plus two free helpers. A LoopbackPeer owns at
 * most one socket in fd_, -1 when none; Connect closes any earlier one first, and each failing
 * path resets fd_ through Close, so Send, Receive and ClosedByPeerWithin return false or nothing
 * on a closed peer. Waits use poll against one steady_clock deadline, so each timeout is a total
 * for the call, not per read. PortIsFree probes with a throwaway listener, and Header builds the
 * four-byte packet header the tests send.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace zorva::test {
namespace {

// Pause between connect attempts; with the ten-second default, ConnectWhenListening makes about
// 500 attempts at most.
constexpr std::chrono::milliseconds CONNECT_RETRY{20};

}  // namespace

LoopbackPeer::~LoopbackPeer() {
    Close();
}

bool LoopbackPeer::Connect(std::uint16_t port) {
    Close();
    // Close-on-exec keeps a program started during a test from inheriting this socket.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only a completed connect counts; a failed socket() or a refused connect falls through to
    // Close, leaving fd_ at -1.
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return true;
    Close();
    return false;
}

bool LoopbackPeer::ConnectWhenListening(std::uint16_t port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Connect(port)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(CONNECT_RETRY);
    }
    return true;
}

bool LoopbackPeer::Send(const std::vector<std::uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error rather than SIGPIPE; a short
    // send also counts as failure.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(bytes.size());
}

std::vector<std::uint8_t> LoopbackPeer::Receive(std::size_t count,
                                                std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0 && bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd_, POLLIN, 0};
        // No time left, a timeout or a poll error ends the loop, returning whatever was read so
        // far.
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            break;
        std::uint8_t buffer[256];
        // Reads never go past `count`: for 300 bytes the first recv asks for 256 and the next for
        // at most 44.
        const std::size_t want = std::min(sizeof buffer, count - bytes.size());
        const ssize_t got = ::recv(fd_, buffer, want, 0);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

bool LoopbackPeer::ClosedByPeerWithin(std::chrono::milliseconds timeout) {
    if (fd_ < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd_, POLLIN, 0};
        // Clamped at 0 so a deadline already passed still polls once without blocking.
        if (::poll(&entry, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0)
            return false;
        char buffer[256];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // recv returns 0 on an orderly close and less than 0 on a reset; positive reads are
        // dropped and the wait goes on.
        if (got <= 0)
            return true;  // orderly close or reset
    }
}

void LoopbackPeer::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool PortIsFree(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // The address stays zeroed, which is INADDR_ANY, and no reuse option is set, so any socket
    // already bound to or listening on the port makes bind or listen fail.
    const bool free = fd >= 0 &&
                      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(fd, 1) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

std::vector<std::uint8_t> Header(std::uint16_t code, std::uint16_t length) {
    // Low byte first for both fields: Header(0x0102, 4) gives {0x02, 0x01, 0x04, 0x00}.
    return {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

}  // namespace zorva::test
