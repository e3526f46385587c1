#pragma once
// The web door's inside, shared by its acceptor and its sessions. Private
// to web/.
//
// Thread rules: everything here belongs to the door's thread, except
// Poster, which any thread may call.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ThreadSafety.h"
#include "web/FailureLimiter.h"
#include "web/WebDoor.h"

namespace zorva {

namespace net = boost::asio;
using tcp = net::ip::tcp;

class PageSocket;

// Hands work to the door's thread from any thread, until the door stops:
// a reply that comes after it is dropped.
class Poster {
public:
    explicit Poster(net::io_context& ioc) : ioc_(&ioc) {}
    template <typename Work>
    void Post(Work work) EXCLUDES(mutex_) {
        std::lock_guard lock(mutex_);
        if (ioc_)
            net::post(*ioc_, std::move(work));
    }
    void Detach() EXCLUDES(mutex_) {
        std::lock_guard lock(mutex_);
        ioc_ = nullptr;
    }

private:
    Mutex mutex_;
    net::io_context* ioc_ GUARDED_BY(mutex_);
};

struct WebDoor::State {
    State(WebDoorOptions doorOptions, WebBackend& doorBackend, std::atomic<std::size_t>& sockets)
        : options(std::move(doorOptions)), backend(doorBackend), socketCount(sockets) {}

    const WebDoorOptions options;
    WebBackend& backend;
    std::atomic<std::size_t>& socketCount;  // the door's, for Sockets()
    FailureLimiter limiter;
    std::size_t connections = 0;
    std::vector<std::weak_ptr<PageSocket>> pages;
    std::shared_ptr<const std::string> lastStatus;
    std::chrono::steady_clock::time_point bindDeadline;
    // Connections waiting for the program's reply, by number. They live
    // here, on the door's thread, and never in the program's hands: what
    // the program holds is only the number.
    std::map<std::uint64_t, std::function<void(WebReply)>> waiting;
    std::uint64_t nextWaiting = 0;

    // Pages still open; forgets the closed ones.
    std::size_t OpenPages();

    // Declared last, so destroyed first: the sessions still waiting in it
    // go while everything above is there.
    net::io_context ioc{1};
    std::shared_ptr<Poster> poster = std::make_shared<Poster>(ioc);
    tcp::acceptor acceptor{ioc};
    net::steady_timer bindTimer{ioc};
};

// One connection's place in State::connections, for as long as it lives.
class ConnectionSlot {
public:
    explicit ConnectionSlot(WebDoor::State& state) : state_(&state) { ++state.connections; }
    ~ConnectionSlot() {
        if (state_)
            --state_->connections;
    }
    ConnectionSlot(ConnectionSlot&& other) noexcept : state_(other.state_) {
        other.state_ = nullptr;
    }
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;

private:
    WebDoor::State* state_;
};

// A reply the program may give from any thread, once: it is handed to
// `deliver` on the door's thread, unless the door has stopped meanwhile.
WebBackend::Reply AwaitReply(WebDoor::State& state, std::function<void(WebReply)> deliver);

// Starts serving an accepted connection.
void ServeHttp(WebDoor::State& state, tcp::socket socket, ConnectionSlot slot);

// The peer of a connection, for the failure count and the backend.
WebPeer PeerOf(const tcp::socket& socket);

}  // namespace zorva
