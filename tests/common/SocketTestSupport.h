#pragma once
// Loopback helpers for the CNetSocket tests of both builds.
//
// Include from exactly one source file per test binary: it also defines
// getsockopt/setsockopt, which count the time-out option calls the code under
// test makes and then go to the kernel.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/Fd.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WaitUntil.h"

namespace zorva::test {

// Calls of the options SO_RCVTIMEO / SO_SNDTIMEO since the last Reset().
struct TimeoutOptionCalls {
    std::atomic<int> receiveReads{0};
    std::atomic<int> receiveWrites{0};
    std::atomic<int> sendReads{0};
    std::atomic<int> sendWrites{0};

    void Reset() {
        receiveReads = 0;
        receiveWrites = 0;
        sendReads = 0;
        sendWrites = 0;
    }
};

inline TimeoutOptionCalls g_timeoutOptionCalls;

}  // namespace zorva::test

extern "C" int getsockopt(int fd, int level, int name, void* value, socklen_t* size) noexcept {
    if (level == SOL_SOCKET && name == SO_RCVTIMEO) {
        ++zorva::test::g_timeoutOptionCalls.receiveReads;
    }
    if (level == SOL_SOCKET && name == SO_SNDTIMEO) {
        ++zorva::test::g_timeoutOptionCalls.sendReads;
    }
    return static_cast<int>(::syscall(SYS_getsockopt, fd, level, name, value, size));
}

extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t size) noexcept {
    if (level == SOL_SOCKET && name == SO_RCVTIMEO) {
        ++zorva::test::g_timeoutOptionCalls.receiveWrites;
    }
    if (level == SOL_SOCKET && name == SO_SNDTIMEO) {
        ++zorva::test::g_timeoutOptionCalls.sendWrites;
    }
    return static_cast<int>(::syscall(SYS_setsockopt, fd, level, name, value, size));
}

namespace zorva::test {

inline std::uint32_t Loopback() {
    return htonl(INADDR_LOOPBACK);
}

inline sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = Loopback();
    address.sin_port = htons(port);
    return address;
}

inline std::uint16_t LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// A raw listener on 127.0.0.1 and a port the system picked.
class LoopbackListener {
public:
    explicit LoopbackListener(int backlog = 8) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const sockaddr_in address = LoopbackAddress(0);
        if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_.get(), backlog) == 0) {
            port_ = LocalPort(fd_.get());
        }
    }
    std::uint16_t Port() const { return port_; }
    Fd Accept() { return Fd(::accept(fd_.get(), nullptr, nullptr)); }
    // Connections waiting in the accept queue (Linux reports them for a
    // listening socket as its unacknowledged count).
    int QueuedConnections() const {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(fd_.get(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
            return -1;
        return static_cast<int>(info.tcpi_unacked);
    }

private:
    Fd fd_;
    std::uint16_t port_ = 0;
};

// A port on which nothing listens (picked by the system, then let go).
inline std::uint16_t UnusedPort() {
    LoopbackListener probe;
    return probe.Port();
}

inline Fd ConnectRaw(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Fd();
    }
    return fd;
}

inline bool SendRaw(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

// Reads exactly `count` bytes, or what came before the peer closed.
inline std::string ReceiveRaw(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::recv(fd, bytes.data() + total, count - total, 0);
        if (got <= 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    bytes.resize(total);
    return bytes;
}

}  // namespace zorva::test
