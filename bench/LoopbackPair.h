#pragma once
// A connected pair of TCP sockets on 127.0.0.1 (port chosen by the system),
// as plain descriptors for a benchmark to attach where it needs them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace zorva::bench {

// {client end, server end}; {-1, -1} on failure.
inline std::pair<int, int> LoopbackPair() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (listener < 0 || ::bind(listener, raw, size) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, raw, &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        return {-1, -1};
    }
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0 || ::connect(client, raw, size) != 0) {
        ::close(listener);
        if (client >= 0)
            ::close(client);
        return {-1, -1};
    }
    const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    return {client, server};
}

}  // namespace zorva::bench
