/*
 * A blocking TCP client on the loopback address that tests use to trade framed packets with a
 * program. Connect and Close own the single descriptor `fd_`. Send writes whole buffers, while
 * SendWhileReading also drains incoming data into `received_` so the peer never stalls on its own
 * send buffer. ReadInto serves bytes from `received_` first and then from the socket, and Read,
 * Receive, ReadHeader, ReadPacket, ReadUntil and ReadStatusUntil all build on it. Close also
 * empties `received_`, so buffered bytes do not survive a reconnect.
 */
#include "tests/support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace zorva::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Pause between attempts in ConnectWhenListening, so the default 10 s timeout allows roughly 500
// sleeps, plus the time each connect takes.
constexpr milliseconds CONNECT_RETRY{20};

// Time left until `deadline`, truncated to whole milliseconds: 1.9 ms left gives 1, and a passed
// deadline gives zero or less, which callers treat as expired.
milliseconds Left(Clock::time_point deadline) {
    return std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

// Appends each span in list order; an empty list gives an empty vector.
Bytes Concat(std::initializer_list<std::span<const std::uint8_t>> parts) {
    Bytes bytes;
    for (const auto part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Little-endian code then length: code 0x0102 with length 5 gives {0x02, 0x01, 0x05, 0x00}.
Bytes Header(std::uint16_t code, std::uint16_t length) {
    // Written out rather than encoded, so a test does not share a fault
    // with the code under test.
    return {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

// The zero-initialised `sin_addr` is INADDR_ANY, so the port is tried on every address; the socket
// is closed again at once, and any failure, including failing to create the socket, counts as not
// free.
bool PortIsFree(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const bool free = fd >= 0 &&
                      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(fd, 1) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

LoopbackPeer::~LoopbackPeer() {
    Close();
}

// Closing first drops any earlier connection and its buffered bytes. SO_RCVBUF is set before
// connect because the advertised TCP window is fixed during the handshake. The connect itself
// blocks.
bool LoopbackPeer::Connect(std::uint16_t port, int receiveBuffer) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    // A refused or failed connect leaves `fd_` at -1, so later calls see no connection.
    Close();
    return false;
}

// The deadline is checked only after a failed attempt, so even a zero timeout makes one attempt.
bool LoopbackPeer::ConnectWhenListening(std::uint16_t port, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!Connect(port)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(CONNECT_RETRY);
    }
    return true;
}

// Safe to call repeatedly; it also discards whatever SendWhileReading had buffered.
void LoopbackPeer::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    received_.clear();
}

// A linger of zero seconds makes close send RST instead of FIN and discard unsent data. Without a
// connection this does nothing.
void LoopbackPeer::Vanish() {
    if (fd_ < 0)
        return;
    const linger reset{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    Close();
}

// SHUT_WR sends FIN but keeps the descriptor open, so reads still work.
void LoopbackPeer::ShutdownSend() {
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

// Returns 0 when getsockname fails, for example with no connection.
std::uint16_t LoopbackPeer::LocalPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// Loops over partial sends and retries EINTR, while a zero or failed send returns false.
// MSG_NOSIGNAL turns a broken pipe into an EPIPE error instead of SIGPIPE. Empty `bytes` returns
// true without sending.
bool LoopbackPeer::Send(const Bytes& bytes) {
    if (fd_ < 0)
        return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// EncodeCommand's packet is copied into a Bytes so the complete-write logic of Send applies.
bool LoopbackPeer::SendCommand(std::uint16_t code, std::uint32_t argument) {
    const auto packet = EncodeCommand({code, argument});
    return Send(Bytes(packet.begin(), packet.end()));
}

// Polls both directions on each pass. Readable data, up to 16384 bytes a time, is appended to
// `received_`, and a non-blocking send moves `sent` forward. It returns false on an expired
// deadline, a poll error, the peer closing, or a recv or send error other than EAGAIN or EINTR.
bool LoopbackPeer::SendWhileReading(const Bytes& bytes, Clock::time_point deadline) {
    std::uint8_t sink[16384];
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const milliseconds left = Left(deadline);
        pollfd p{fd_, POLLIN | POLLOUT, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) < 0)
            return false;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            if (n > 0)
                received_.insert(received_.end(), sink, sink + n);
        }
        // POLLERR and POLLHUP also lead to a send, so the socket's error comes back from send as a
        // false result rather than the loop polling again.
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

// Walks headers from the front, each packet spanning HEADER_SIZE plus its length field, and stops
// at the first one not fully buffered. With one whole packet followed by half a header, only the
// whole packet is erased.
void LoopbackPeer::DropWholePackets() {
    std::size_t at = 0;
    while (received_.size() - at >= HEADER_SIZE) {
        const std::size_t size = HEADER_SIZE + DecodeHeader(received_.data() + at).length;
        if (received_.size() - at < size)
            break;
        at += size;
    }
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(at));
}

LoopbackPeer::ReadResult LoopbackPeer::ReadInto(Bytes& bytes, std::size_t count,
                                                milliseconds timeout) {
    // Bytes still missing, capped by what is buffered; the inner min keeps the subtraction from
    // wrapping. For example, count 8, `bytes` already 2 and 10 buffered: 6 are moved and 4 remain
    // in `received_`.
    const std::size_t waiting = std::min(count - std::min(count, bytes.size()), received_.size());
    bytes.insert(bytes.end(), received_.begin(),
                 received_.begin() + static_cast<std::ptrdiff_t>(waiting));
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(waiting));
    // The clock starts after the buffered bytes are taken, so if they already fill `count` the
    // loop never runs and the result is Ok even with a zero timeout.
    const auto deadline = Clock::now() + timeout;
    while (bytes.size() < count) {
        const milliseconds left = Left(deadline);
        if (left.count() <= 0)
            return ReadResult::TimedOut;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready == 0)
            return ReadResult::TimedOut;
        // A poll error is reported as Closed, not TimedOut.
        if (ready < 0)
            return ReadResult::Closed;
        std::uint8_t buffer[4096];
        // Asking only for the missing count leaves later bytes in the kernel, so `bytes` never
        // exceeds `count`. recv returning 0 means an orderly close, and any error, EINTR included,
        // also counts as Closed.
        const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n <= 0)
            return ReadResult::Closed;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return ReadResult::Ok;
}

// Any shortfall gives nullopt and the partial bytes are lost.
std::optional<Bytes> LoopbackPeer::Read(std::size_t count, milliseconds timeout) {
    Bytes bytes;
    if (ReadInto(bytes, count, timeout) != ReadResult::Ok)
        return std::nullopt;
    return bytes;
}

// Returns whatever was gathered, whatever the outcome.
Bytes LoopbackPeer::Receive(std::size_t count, milliseconds timeout) {
    Bytes bytes;
    ReadInto(bytes, count, timeout);
    return bytes;
}

std::optional<PacketHeader> LoopbackPeer::ReadHeader(milliseconds timeout) {
    const auto bytes = Read(HEADER_SIZE, timeout);
    if (!bytes)
        return std::nullopt;
    return DecodeHeader(bytes->data());
}

// Header and payload each get the full `timeout`, so the call can wait nearly twice that long. A
// header for which IsRefusal holds is returned with no payload read, whatever its length field
// says.
std::optional<ReceivedPacket> LoopbackPeer::ReadPacket(milliseconds timeout) {
    const auto header = ReadHeader(timeout);
    if (!header)
        return std::nullopt;
    ReceivedPacket packet{*header, {}};
    if (IsRefusal(packet.header) || packet.header.length == 0)
        return packet;
    auto payload = Read(packet.header.length, timeout);
    if (!payload)
        return std::nullopt;
    packet.payload = std::move(*payload);
    return packet;
}

// Each packet read gets only the remaining time. Packets with other codes are consumed and
// dropped, and the first failed read ends the search.
std::optional<ReceivedPacket> LoopbackPeer::ReadUntil(std::uint16_t code, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        auto packet = ReadPacket(Left(deadline));
        if (!packet)
            return std::nullopt;
        if (packet->header.code == code)
            return packet;
    }
    return std::nullopt;
}

// Asks for one byte, so a byte already buffered or arriving counts as activity and is consumed. A
// close gives Closed and therefore false.
bool LoopbackPeer::NothingWithin(milliseconds quiet) {
    Bytes bytes;
    return ReadInto(bytes, 1, quiet) == ReadResult::TimedOut;
}

// Drops buffered bytes, then reads and discards until recv returns 0 or an error. A poll that
// times out or fails gives false.
bool LoopbackPeer::WaitClosed(milliseconds timeout) {
    if (fd_ < 0)
        return false;
    received_.clear();
    const auto deadline = Clock::now() + timeout;
    std::uint8_t sink[4096];
    for (;;) {
        // Looks once more when the time is up: the close may be there.
        const auto left = std::max<milliseconds::rep>(0, Left(deadline).count());
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        if (::recv(fd_, sink, sizeof sink, 0) <= 0)
            return true;  // orderly close or reset
    }
}

// Each pass waits up to 2 s for a PKT_STATUS packet, so the whole call can overrun `timeout` by
// that much. A record counts only when ParseStatusPayload fills STATUS_FIELD_COUNT fields and
// `wanted` accepts it. A failed read does not end the loop before the deadline.
std::optional<StatusRecord> LoopbackPeer::ReadStatusUntil(
    const std::function<bool(const StatusRecord&)>& wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto packet = ReadUntil(PKT_STATUS, std::chrono::seconds(2));
        StatusRecord record;
        if (packet &&
            ParseStatusPayload(packet->payload.data(),
                               static_cast<std::uint16_t>(packet->payload.size()),
                               record) == STATUS_FIELD_COUNT &&
            wanted(record))
            return record;
    }
    return std::nullopt;
}

}  // namespace zorva::test
