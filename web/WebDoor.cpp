/*
 * Runs the door's listener on a thread of its own. Start binds, retrying while the port is taken
 * until bindDeadline, then accepts connections in a loop. Each connection goes to ServeHttp with a
 * ConnectionSlot, or is closed once the limit is reached. Other threads reach the loop only
 * through the Poster: Publish posts status records to the live pages, and AwaitReply wraps backend
 * replies so they are delivered on the loop under a number. Stop detaches the poster, stops and
 * joins the loop, then drops the state; settled_ wakes WaitListening once binding succeeds, gives
 * up, or the door stops.
 */
#include "web/WebDoor.h"

#include <QLoggingCategory>
#include <boost/asio/ip/address.hpp>
#include <cassert>

#include "web/DoorState.h"
#include "web/PageSocket.h"

namespace zorva {

// The door's own, as platform/qt/Logging.h has the others' (this library
// stays off Qt's widgets).
Q_LOGGING_CATEGORY(logWeb, "zorva.web", QtWarningMsg)

namespace {

// How often a taken port is tried again while bindLimit lasts.
constexpr std::chrono::milliseconds BIND_RETRY{200};

void Accept(WebDoor::State& state);

void OnAccept(WebDoor::State& state, beast::error_code error, tcp::socket socket) {
    // An aborted accept or a closed acceptor means the door is shutting down, so no new accept is
    // started.
    if (error == net::error::operation_aborted || !state.acceptor.is_open())
        return;
    if (!error) {
        // A connection over the limit is closed with no reply at all.
        if (state.connections < state.options.limits.connections) {
            ServeHttp(state, std::move(socket), ConnectionSlot(state));
        } else {
            // A flood is cut off at the door; the pages already in stay.
            beast::error_code ignored;
            socket.close(ignored);
        }
    }
    // The accept is started again after every other outcome, so one failed accept does not end
    // listening.
    Accept(state);
}

void Accept(WebDoor::State& state) {
    state.acceptor.async_accept([&state](beast::error_code error, tcp::socket socket) {
        OnAccept(state, error, std::move(socket));
    });
}

// Binds and listens; false with `error` set on failure.
bool Listen(WebDoor::State& state, beast::error_code& error) {
    const net::ip::address address = net::ip::make_address(state.options.bindAddress, error);
    if (error)
        return false;
    const tcp::endpoint endpoint(address, state.options.port);
    state.acceptor.open(endpoint.protocol(), error);
    if (!error)
        state.acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        state.acceptor.bind(endpoint, error);
    if (!error)
        state.acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) {
        beast::error_code ignored;
        // Closing the acceptor lets the next retry open it afresh.
        state.acceptor.close(ignored);
        return false;
    }
    return true;
}

}  // namespace

WebBackend::Reply AwaitReply(WebDoor::State& state, std::function<void(WebReply)> deliver) {
    // Each wait gets its own increasing number, so a late reply never lands on a newer request.
    const std::uint64_t number = state.nextWaiting++;
    state.waiting.emplace(number, std::move(deliver));
    WebDoor::State* const door = &state;
    // The returned callback may run on any thread; all it does is post, and the lookup happens on
    // the loop.
    return [poster = state.poster, door, number](WebReply reply) {
        // Runs on the door's thread only while the loop runs, and the state
        // outlives the loop.
        poster->Post([door, number, reply = std::move(reply)]() mutable {
            const auto found = door->waiting.find(number);
            if (found == door->waiting.end())
                return;
            // The entry is taken out before the call, so a second call of the same Reply finds
            // nothing and is dropped.
            auto handOver = std::move(found->second);
            door->waiting.erase(found);
            handOver(std::move(reply));
        });
    };
}

std::size_t WebDoor::State::OpenPages() {
    // Expired pages are pruned first, so the count covers only live sockets.
    std::erase_if(pages, [](const std::weak_ptr<PageSocket>& page) { return page.expired(); });
    return pages.size();
}

// poster_ and rawState_ read from state_, which is declared and so initialised before them.
WebDoor::WebDoor(WebDoorOptions options, WebBackend& backend)
    : state_(std::make_shared<State>(std::move(options), backend, sockets_)),
      poster_(state_->poster),
      rawState_(state_.get()) {}

WebDoor::~WebDoor() {
    Stop();
}

void WebDoor::Start() {
    // A second Start does nothing, and so does a Start after Stop, because Stop has reset state_.
    if (thread_.joinable() || !state_)
        return;
    thread_ = std::thread([this] {
        State& state = *state_;
        // The deadline is fixed once so every retry shares it; with bindLimit at 0, only the first
        // attempt is made.
        state.bindDeadline = std::chrono::steady_clock::now() + state.options.bindLimit;
        // tryBind lives in this thread's scope until ioc.run returns, so the timer handler's
        // reference to it stays valid.
        std::function<void()> tryBind = [this, &state, &tryBind] {
            beast::error_code error;
            if (Listen(state, error)) {
                boundPort_ = state.acceptor.local_endpoint().port();
                listening_ = true;
                settled_.Set();
                Accept(state);
                return;
            }
            if (error == net::error::address_in_use &&
                std::chrono::steady_clock::now() < state.bindDeadline) {
                state.bindTimer.expires_after(BIND_RETRY);
                state.bindTimer.async_wait([&tryBind](beast::error_code waitError) {
                    if (!waitError)
                        tryBind();
                });
                return;
            }
            qCWarning(logWeb) << "web door cannot listen on port" << state.options.port << ":"
                                << error.message().c_str();
            // Any other error, or a deadline that has passed, ends binding; setting settled_ lets
            // WaitListening return false.
            settled_.Set();
        };
        tryBind();
        state.ioc.run();
    });
}

void WebDoor::Stop() {
    if (!state_)
        return;
    // Detaching first keeps later Publish calls and replies off a state that is about to be
    // dropped.
    poster_->Detach();
    state_->ioc.stop();
    if (thread_.joinable()) {
        // Joining from the door's own thread would wait on itself.
        assert(thread_.get_id() != std::this_thread::get_id());
        thread_.join();
    }
    listening_ = false;
    // Every session still waiting in the loop goes with it, closing its
    // connection.
    state_.reset();
    sockets_ = 0;
    // A waiter still blocked in WaitListening wakes and sees listening_ false.
    settled_.Set();
}

void WebDoor::Publish(std::string statusJson) {
    // One shared string serves every page, and each page's queue holds a pointer to it.
    auto json = std::make_shared<const std::string>(std::move(statusJson));
    // Runs only while the loop runs, and the state outlives the loop.
    State* state = rawState_;
    poster_->Post([state, json] {
        // Stored so that Pair can send it to a page that pairs later.
        state->lastStatus = json;
        for (const std::weak_ptr<PageSocket>& page : state->pages) {
            // Pages that have already gone are skipped; OpenPages prunes them.
            if (const auto open = page.lock())
                open->SendStatus(json);
        }
    });
}

bool WebDoor::WaitListening(std::chrono::milliseconds timeout) {
    // Once bound, this answers without waiting on the event.
    if (listening_)
        return true;
    settled_.Wait(timeout);
    return listening_;
}

}  // namespace zorva
