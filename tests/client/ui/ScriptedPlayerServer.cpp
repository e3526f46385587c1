/*
 * A test server on the loopback interface, served by one worker thread. The constructor binds a
 * port the system picks and starts Serve. Serve accepts one client at a time, greets it with a
 * hello built from playerVersion_, and cuts its byte stream into fixed-size command packets for
 * commands_. mutex_ guards client_ and commands_, and changed_ is signalled on each connect,
 * disconnect and decoded command, which is what the WaitFor methods block on. The test's thread
 * sends on the same socket under the same lock.
 */
#include "ScriptedPlayerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>

namespace zorva::test {
namespace {

// Loops over partial sends until every byte is out, and returns false once send reports nothing
// sent or an error. MSG_NOSIGNAL stops a send to a peer that has hung up from raising SIGPIPE.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

ScriptedPlayerServer::ScriptedPlayerServer(std::uint32_t playerVersion)
    : playerVersion_(playerVersion) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname below reads it back for Port().
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    worker_ = std::thread(&ScriptedPlayerServer::Serve, this);
}

ScriptedPlayerServer::~ScriptedPlayerServer() {
    // Serve's poll times out every 20 ms, so the loop sees stop_ within about that long and join
    // returns.
    stop_ = true;
    worker_.join();
    if (client_ >= 0) {
        ::close(client_);
    }
    ::close(listener_);
}

void ScriptedPlayerServer::Serve() {
    std::array<std::uint8_t, COMMAND_PACKET_SIZE> command{};
    std::size_t filled = 0;
    while (!stop_) {
        int client = -1;
        {
            std::lock_guard lock(mutex_);
            client = client_;
        }
        // Only one socket is watched. While no client is attached it is the listener; otherwise it
        // is the client, and a second connection waits in the backlog.
        pollfd wait{client >= 0 ? client : listener_, POLLIN, 0};
        if (::poll(&wait, 1, 20) <= 0) {
            continue;
        }
        if (client < 0) {
            const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0) {
                continue;
            }
            const auto hello = EncodeHello(playerVersion_);
            // The hello is sent before client_ is published, so no status the test sends can
            // arrive ahead of it.
            SendAll(accepted, hello.data(), hello.size());
            std::lock_guard lock(mutex_);
            client_ = accepted;
            filled = 0;
            ++connections_;
            changed_.notify_all();
            continue;
        }
        // Reads into the rest of the packet buffer. With 6-byte packets arriving as 4 bytes then
        // 2, filled goes 0 to 4 to 6, one command is decoded and filled returns to 0.
        const ssize_t got = ::recv(client, command.data() + filled, command.size() - filled, 0);
        // Zero is the peer's orderly close, which is also what DropClient's shutdown produces. The
        // socket is closed here on the worker.
        if (got <= 0) {
            std::lock_guard lock(mutex_);
            if (client_ == client) {
                ::close(client_);
                client_ = -1;
            }
            changed_.notify_all();
            continue;
        }
        filled += static_cast<std::size_t>(got);
        if (filled == command.size()) {
            std::lock_guard lock(mutex_);
            commands_.push_back(DecodeCommand(command.data()));
            filled = 0;
            changed_.notify_all();
        }
    }
}

bool ScriptedPlayerServer::ClientConnected() const {
    std::lock_guard lock(mutex_);
    return client_ >= 0;
}

bool ScriptedPlayerServer::SendStatus(const StatusRecord& record) {
    std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE);
    const std::uint16_t size = BuildStatusPacket(record, buffer);
    buffer.resize(size);
    return size > 0 && SendBytes(buffer);
}

bool ScriptedPlayerServer::SendBytes(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    return client_ >= 0 && SendAll(client_, bytes.data(), bytes.size());
}

void ScriptedPlayerServer::DropClient() {
    std::lock_guard lock(mutex_);
    // Uses shutdown, not close, so the worker's recv sees end of stream and does the closing
    // itself.
    if (client_ >= 0) {
        ::shutdown(client_, SHUT_RDWR);
    }
}

std::vector<CommandPacket> ScriptedPlayerServer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

bool ScriptedPlayerServer::WaitForCommands(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return commands_.size() >= count; });
}

bool ScriptedPlayerServer::WaitForConnection(int count) const {
    std::unique_lock lock(mutex_);
    // After DropClient and a reconnect, WaitForConnection(2) holds until the second accept, and it
    // also needs that client to still be attached.
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return connections_ >= count && client_ >= 0; });
}

}  // namespace zorva::test
