/*
 * Implements a single-socket loopback test client over raw POSIX calls. Connect opens a fresh
 * socket after closing any earlier one, and Send blocks until every byte is out. SendWhileReading
 * interleaves non-blocking sends with reads into received_, so neither side stalls on a full
 * buffer. Read and ReadHeader drain received_ before touching the socket, and DropWholePackets
 * trims that buffer down to a trailing partial packet. Close and Vanish both clear received_, so
 * nothing buffered survives a reconnect.
 */
#include "SoakPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zorva::soak {

SoakPeer::~SoakPeer() {
    Close();
}

bool SoakPeer::Connect(std::uint16_t port, int receiveBuffer) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    // The receive buffer is set before connect because the window the other side may fill is
    // advertised during the handshake. A small value makes the target's sends back up.
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    return true;
}

bool SoakPeer::Send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE
        // in the soak process. EINTR retries, and any other error or a zero return gives false.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool SoakPeer::SendWhileReading(const Bytes& bytes,
                                std::chrono::steady_clock::time_point deadline) {
    std::uint8_t sink[16384];
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN | POLLOUT, 0};
        // The time left is recomputed on each pass, so partial sends never extend the deadline. A
        // poll that times out leaves revents empty, and the next pass then ends with false.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) < 0)
            return false;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
            // A return of 0 is an orderly close and ends the send, as does any real error. EAGAIN
            // and EINTR only mean there was nothing to take this time.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            if (n > 0)
                received_.insert(received_.end(), sink, sink + n);
        }
        // Error and hang-up states also attempt a send, so a broken connection is reported through
        // send's error instead of looping on poll.
        if (p.revents & (POLLOUT | POLLERR | POLLHUP)) {
            const ssize_t n =
                ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (n > 0)
                sent += static_cast<std::size_t>(n);
        }
    }
    return true;
}

void SoakPeer::DropWholePackets() {
    std::size_t at = 0;
    // Steps over whole packets, each HEADER_SIZE plus its header's length field. If two whole
    // packets and 3 bytes of a third are waiting, `at` stops after the second and the 3 bytes
    // stay.
    while (received_.size() - at >= HEADER_SIZE) {
        const std::size_t size = HEADER_SIZE + DecodeHeader(received_.data() + at).length;
        if (received_.size() - at < size)
            break;
        at += size;
    }
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<Bytes> SoakPeer::Read(std::size_t count, milliseconds timeout) {
    Bytes bytes(count);
    // Bytes that arrived during SendWhileReading are handed out first, so a reply read during a
    // send is not lost.
    std::size_t got = std::min(count, received_.size());
    std::copy_n(received_.begin(), got, bytes.begin());
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(got));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got < count) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // A poll timeout (0) or an expired deadline gives nullopt. Below, a recv of 0 means the
        // peer closed before `count` bytes arrived.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        const ssize_t n = ::recv(fd_, bytes.data() + got, count - got, 0);
        if (n <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::optional<PacketHeader> SoakPeer::ReadHeader(milliseconds timeout) {
    const auto bytes = Read(HEADER_SIZE, timeout);
    if (!bytes)
        return std::nullopt;
    return DecodeHeader(bytes->data());
}

bool SoakPeer::ClosedWithin(milliseconds timeout) {
    received_.clear();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char sink[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        // Incoming data is read and thrown away. Only a recv of 0 (orderly close) or an error such
        // as a reset counts as closed, and running out of time gives false.
        if (::recv(fd_, sink, sizeof sink, 0) <= 0)
            return true;
    }
}

void SoakPeer::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Setting -1 makes a second Close, or the destructor after Vanish, a no-op instead of closing
    // a descriptor number that may since have been reused.
    fd_ = -1;
    received_.clear();
}

void SoakPeer::Vanish() {
    if (fd_ < 0)
        return;
    // Linger on with a zero time makes close send a reset and discard unsent data, instead of the
    // orderly FIN exchange.
    const linger reset{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    Close();
}

}  // namespace zorva::soak
