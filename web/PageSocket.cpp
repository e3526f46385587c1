/*
 * Serves one page's WebSocket on the door's thread. Accept sets the socket's time-outs and
 * completes the upgrade; OnAccept arms the hello timer and starts the read loop; every message
 * then goes through Take, which pairs on a hello and passes commands to the backend only once
 * paired. Outgoing messages wait in a deque that Write and OnWrite send one at a time, and
 * CloseWith lets that queue drain before the close frame goes out. paired_ drives
 * state_.socketCount: Pair raises it, and Unpair lowers it from CloseWith or the destructor. Each
 * async handler holds a shared_ptr to the object, which keeps it alive while an operation is
 * pending.
 */
#include "web/PageSocket.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include "web/WebJson.h"
#include "web/WebToken.h"

namespace zorva {

namespace {
// The page tells these apart from a lost connection: it must pair again,
// or wait.
constexpr std::uint16_t CLOSE_UNPAIRED = 4401;
constexpr std::uint16_t CLOSE_TOO_MANY_FAILURES = 4429;
}  // namespace

// peer_ is read from socket_, which is declared and so initialised before it; slot_ is held for as
// long as this object lives.
PageSocket::PageSocket(WebDoor::State& state, beast::tcp_stream stream, ConnectionSlot slot)
    : state_(state),
      socket_(std::move(stream)),
      slot_(std::move(slot)),
      peer_(PeerOf(socket_.next_layer().socket())),
      hello_(state.ioc) {}

void PageSocket::Accept(http::request<http::string_body> request) {
    // The socket's own time-outs take over from the stream's.
    beast::get_lowest_layer(socket_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = state_.options.limits.request;
    timeouts.idle_timeout = state_.options.limits.socketIdle;
    // Beast sends a ping after half the idle time: with socketIdle at 30000 ms, a silent page is
    // pinged at 15 s and dropped at 30 s if nothing arrives.
    timeouts.keep_alive_pings = true;
    socket_.set_option(timeouts);
    // A larger message fails the read, so OnRead sees an error and the stream closes.
    socket_.read_message_max(MAX_WEB_MESSAGE);
    socket_.async_accept(request,
                         beast::bind_front_handler(&PageSocket::OnAccept, shared_from_this()));
}

void PageSocket::OnAccept(beast::error_code error) {
    if (error)
        return;
    hello_.expires_after(state_.options.limits.hello);
    // Cancelling the timer in Pair, OnRead or CloseWith delivers an error, so only a real expiry
    // with no pairing closes the socket.
    hello_.async_wait([self = shared_from_this()](beast::error_code waitError) {
        if (!waitError && !self->paired_)
            self->CloseWith(websocket::close_code::policy_error);
    });
    // Reading starts at once so the hello can arrive within the time limit.
    Read();
}

void PageSocket::Read() {
    socket_.async_read(buffer_, beast::bind_front_handler(&PageSocket::OnRead, shared_from_this()));
}

void PageSocket::OnRead(beast::error_code error, std::size_t) {
    if (error) {
        hello_.cancel();
        return;  // closed, timed out, or a message over the limit (closed by the stream)
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    // The buffer is emptied whole so each message is read into an empty buffer.
    buffer_.consume(buffer_.size());
    Take(text);
    // Once CloseWith has run, no further read is started; the pending close ends the connection.
    if (!closing_)
        Read();
}

void PageSocket::Take(const std::string& text) {
    // A binary frame counts as unparseable and gets bad_payload, the same as bad JSON.
    const std::optional<WebMessage> message =
        socket_.got_text() ? ParseWebMessage(text) : std::nullopt;
    if (!message) {
        CloseWith(websocket::close_code::bad_payload);
        return;
    }
    if (message->kind == WebMessageKind::Hello) {
        // A second hello after pairing is ignored rather than treated as a failure.
        if (!paired_)
            Pair(message->token);
        return;
    }
    if (!paired_) {
        CloseWith(static_cast<websocket::close_code>(CLOSE_UNPAIRED));
        return;
    }
    if (message->kind == WebMessageKind::StartPlayer)
        state_.backend.StartPlayer();
    else
        state_.backend.Command(peer_, message->command);
}

void PageSocket::Pair(const std::string& token) {
    const auto now = std::chrono::steady_clock::now();
    // A blocked address is turned away before its token is checked, and only a wrong token counts
    // as a failure.
    if (state_.limiter.IsBlocked(peer_.address, now)) {
        // The denial is queued before closing_ is set, so Write sends it ahead of the close frame.
        Send(std::make_shared<const std::string>(DeniedJson(429)));
        CloseWith(static_cast<websocket::close_code>(CLOSE_TOO_MANY_FAILURES));
        return;
    }
    if (!VerifyWebToken(token, state_.options.tokenVerifier)) {
        state_.limiter.RecordFailure(peer_.address, now);
        Send(std::make_shared<const std::string>(DeniedJson(401)));
        CloseWith(static_cast<websocket::close_code>(CLOSE_UNPAIRED));
        return;
    }
    paired_ = true;
    hello_.cancel();
    // This is counted once per pairing, and Unpair takes it back.
    ++state_.socketCount;
    Send(std::make_shared<const std::string>(WelcomeJson(state_.options.playerRuns)));
    // A newly paired page gets the newest published record at once, without waiting for the next
    // Publish.
    if (state_.lastStatus)
        SendStatus(state_.lastStatus);
}

void PageSocket::SendStatus(std::shared_ptr<const std::string> json) {
    if (!paired_ || closing_)
        return;
    // Once paired only status records go out, so a queue of two is one
    // being written and one waiting: a page that reads slowly gets the
    // newest record, not a backlog.
    if (writing_ && queue_.size() >= 2) {
        queue_.back() = std::move(json);
        return;
    }
    Send(std::move(json));
}

void PageSocket::Send(std::shared_ptr<const std::string> message) {
    if (closing_)
        return;
    queue_.push_back(std::move(message));
    // If a write is already pending, Write returns and OnWrite carries on with the queue.
    Write();
}

void PageSocket::Write() {
    if (writing_)
        return;
    if (queue_.empty()) {
        // The close goes out only after the queue is empty, and closeSent_ keeps it to one.
        if (closing_ && !closeSent_) {
            // The close follows the last message.
            closeSent_ = true;
            socket_.async_close(websocket::close_reason(closeCode_),
                                [self = shared_from_this()](beast::error_code) {});
        }
        return;
    }
    writing_ = true;
    socket_.text(true);
    // The buffer points into the string owned by queue_.front(), which stays in the deque until
    // OnWrite pops it.
    socket_.async_write(net::buffer(*queue_.front()),
                        beast::bind_front_handler(&PageSocket::OnWrite, shared_from_this()));
}

void PageSocket::OnWrite(beast::error_code error, std::size_t) {
    writing_ = false;
    // After a failed write no further write is started from here.
    if (error)
        return;
    // The entry is popped only after its write has completed, which keeps the rule that the front
    // is the message in flight.
    queue_.pop_front();
    Write();
}

void PageSocket::CloseWith(websocket::close_code code) {
    if (closing_)
        return;
    closing_ = true;
    closeCode_ = code;
    // Unpairing first stops the page being counted, and SendStatus then refuses new records.
    Unpair();
    hello_.cancel();
    Write();
}

void PageSocket::Unpair() {
    if (paired_)
        --state_.socketCount;
    paired_ = false;
}

PageSocket::~PageSocket() {
    // This covers sockets that end without CloseWith, such as a read error; the paired_ check
    // keeps the count from being lowered twice.
    Unpair();
}

}  // namespace zorva
