#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "protocol/MessageCodes.h"

namespace zorva::test {

using Clock = std::chrono::steady_clock;

// Joins the parts in order into one byte vector; no parts gives an empty one.
Bytes Concat(std::initializer_list<std::span<const std::uint8_t>> parts) {
    Bytes bytes;
    for (const auto part : parts)
        for (const std::uint8_t byte : part)
            bytes.push_back(byte);
    return bytes;
}

LoopbackClient::~LoopbackClient() {
    Close();
}

bool LoopbackClient::Connect(std::uint16_t port, std::chrono::milliseconds timeout) {
    // Drops any earlier socket first. Each attempt then uses a new socket, since one that failed
    // to connect is closed.
    Close();
    const auto deadline = Clock::now() + timeout;
    // The do loop tries at least once even with a zero timeout, pausing 20 ms between failed
    // attempts.
    do {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return false;
}

void LoopbackClient::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void LoopbackClient::ShutdownSend() {
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

std::uint16_t LoopbackClient::LocalPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // Fails, and so returns 0, when no socket is open.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool LoopbackClient::Send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error result instead of a SIGPIPE.
        // Short sends continue from where they stopped.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool LoopbackClient::SendCommand(std::uint16_t code, std::uint32_t argument) {
    const auto packet = EncodeCommand({code, argument});
    return Send(Bytes(packet.begin(), packet.end()));
}

LoopbackClient::ReadResult LoopbackClient::ReadExact(Bytes& bytes, std::size_t count,
                                                     std::chrono::milliseconds timeout) {
    // On failure the vector keeps its full size, with the unread tail left as zeros.
    bytes.assign(count, 0);
    std::size_t got = 0;
    const auto deadline = Clock::now() + timeout;
    while (got < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // One deadline covers all recv calls: with 100 ms and a first chunk after 60 ms, the next
        // poll waits at most 40 ms.
        if (left.count() <= 0)
            return ReadResult::TimedOut;
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready == 0)
            return ReadResult::TimedOut;
        // A poll error is reported as Closed, not TimedOut.
        if (ready < 0)
            return ReadResult::Closed;
        const ssize_t n = ::recv(fd_, bytes.data() + got, count - got, 0);
        // recv returns 0 when the peer has closed in order, and negative on error; both count as
        // Closed.
        if (n <= 0)
            return ReadResult::Closed;
        got += static_cast<std::size_t>(n);
    }
    return ReadResult::Ok;
}

std::optional<Bytes> LoopbackClient::Read(std::size_t count, std::chrono::milliseconds timeout) {
    Bytes bytes;
    if (ReadExact(bytes, count, timeout) != ReadResult::Ok)
        return std::nullopt;
    return bytes;
}

std::optional<ReceivedPacket> LoopbackClient::ReadPacket(std::chrono::milliseconds timeout) {
    const auto header = Read(HEADER_SIZE, timeout);
    if (!header)
        return std::nullopt;
    ReceivedPacket packet{DecodeHeader(header->data()), {}};
    // A refusal or a zero length has no payload to read. The payload read starts a new timeout, so
    // one packet can take up to twice the timeout.
    if (IsRefusal(packet.header) || packet.header.length == 0)
        return packet;
    const auto payload = Read(packet.header.length, timeout);
    if (!payload)
        return std::nullopt;
    packet.payload = *payload;
    return packet;
}

std::optional<ReceivedPacket> LoopbackClient::ReadUntil(std::uint16_t code,
                                                        std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        // Each packet gets only the time left. Packets with other codes are read and dropped, and
        // any failed read ends the search.
        auto packet = ReadPacket(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        if (!packet)
            return std::nullopt;
        if (packet->header.code == code)
            return packet;
    }
    return std::nullopt;
}

bool LoopbackClient::NothingWithin(std::chrono::milliseconds quiet) {
    Bytes bytes;
    // True only when the time ran out; a byte that arrives, which is consumed, or a close gives
    // false.
    return ReadExact(bytes, 1, quiet) == ReadResult::TimedOut;
}

bool LoopbackClient::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Bytes bytes;
    while (Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Any data that arrives is read and dropped, and only a close ends the wait early.
        if (ReadExact(bytes, 1, left) == ReadResult::Closed)
            return true;
    }
    return false;
}

}  // namespace zorva::test
