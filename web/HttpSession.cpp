// One HTTP connection of the web door: the page's files, the API and the
// upgrade to a page's WebSocket. Door thread only.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <optional>

#include "web/HostRule.h"
#include "web/PageSocket.h"
#include "web/PairingQr.h"
#include "web/WebJson.h"
#include "web/WebPage.h"
#include "web/WebToken.h"

namespace zorva {

namespace {

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// Case-sensitive, and the space is part of the prefix.
constexpr std::string_view BEARER = "Bearer ";

// The page may talk only to the door that served it, and never be framed.
const char* const PAGE_POLICY =
    "default-src 'self'; img-src 'self' blob: data:; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// Cuts at the first '?' or '#': "/api/cover?x=1" gives "/api/cover".
std::string_view PathOf(std::string_view target) {
    return target.substr(0, target.find_first_of("?#"));
}

// Lives only as long as a pending handler holds a shared_ptr to it. When the last one is gone, it
// is destroyed, and its ConnectionSlot gives back the connection count.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(WebDoor::State& state, tcp::socket socket, ConnectionSlot slot)
        : state_(state), stream_(std::move(socket)), slot_(std::move(slot)) {}

    void Read() {
        // A fresh parser for each request, since a Beast parser holds one message. The limits and
        // the timer cover this request's whole read.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(state_.options.limits.headerBytes));
        parser_->body_limit(MAX_WEB_MESSAGE);
        stream_.expires_after(state_.options.limits.request);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
    }

private:
    void OnRead(beast::error_code error, std::size_t) {
        // Oversized headers or bodies get 431 or 413; every Refuse closes the connection
        // afterwards.
        if (error == http::error::header_limit)
            return Refuse(http::status::request_header_fields_too_large);
        if (error == http::error::body_limit)
            return Refuse(http::status::payload_too_large);
        // Timeouts, cancellation and a peer that went away are closed without a reply.
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == net::error::operation_aborted || error == net::error::connection_reset ||
            error == net::error::eof)
            return Close();
        if (error)
            return Refuse(http::status::bad_request);
        Handle(parser_->release());
    }

    void Handle(Request request) {
        const std::string host(request[http::field::host]);
        // The Host check comes first, so every request, upgrades included, must pass it.
        if (!IsAllowedHost(host, state_.options.ownNames))
            return Refuse(http::status::forbidden);
        const std::string_view path = PathOf(request.target());
        if (websocket::is_upgrade(request)) {
            if (path != "/ws")
                return Refuse(http::status::not_found);
            if (!IsSameOrigin(request[http::field::origin], host))
                return Refuse(http::status::forbidden);
            if (state_.OpenPages() >= state_.options.limits.pages)
                return Refuse(http::status::service_unavailable);
            // The stream and the slot move into the page, so this session no longer owns the
            // socket. `pages` keeps only a weak_ptr, which OpenPages uses to count.
            auto page = std::make_shared<PageSocket>(state_, std::move(stream_), std::move(slot_));
            state_.pages.push_back(page);
            page->Accept(std::move(request));
            return;
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return Reply(request, {405, "text/plain; charset=utf-8", "Nicht erlaubt\n"});
        // A page asks for nothing across origins; a script of another site
        // that does is not answered.
        if (const auto origin = request[http::field::origin];
            !origin.empty() && !IsSameOrigin(origin, host))
            return Refuse(http::status::forbidden);
        // "/api" without the trailing slash falls through to the page files.
        if (path.substr(0, 5) == "/api/")
            return Api(std::move(request), path, host);
        if (auto file = FindPageFile(path)) {
            WebReply reply{200, std::move(file->contentType), std::move(file->body)};
            return Reply(request, std::move(reply));
        }
        Reply(request, {404, "text/plain; charset=utf-8", "Nicht gefunden\n"});
    }

    void Api(Request request, std::string_view target, const std::string& host) {
        const std::string path(target);  // the request moves below
        const std::string_view authorization = request[http::field::authorization];
        // Without the "Bearer " prefix, the token is empty and goes through the same verification
        // as any other.
        const std::string token(authorization.substr(0, BEARER.size()) == BEARER
                                    ? authorization.substr(BEARER.size())
                                    : std::string_view{});
        // The address is the limiter's key, with IPv4-mapped IPv6 turned into plain IPv4 so one
        // client has one key.
        const WebPeer peer = PeerOf(stream_.socket());
        const auto now = std::chrono::steady_clock::now();
        // A blocked peer is refused before verification, so even a right token gets 429 until the
        // block ends.
        if (state_.limiter.IsBlocked(peer.address, now))
            return Reply(request, {429, "text/plain; charset=utf-8", "Zu viele Versuche\n"});
        if (!VerifyWebToken(token, state_.options.tokenVerifier)) {
            state_.limiter.RecordFailure(peer.address, now);
            // The failure that reaches the limit is answered 429 at once rather than 401.
            const int status = state_.limiter.IsBlocked(peer.address, now) ? 429 : 401;
            return Reply(request, {status, "text/plain; charset=utf-8", "Nicht gekoppelt\n"});
        }
        if (path == "/api/pair") {
            // The QR code carries the request's own Host and the token that just passed.
            const auto modules = EncodeQr(PairingUrl(host, token));
            if (!modules)
                return Reply(request, {500, "text/plain; charset=utf-8", "\n"});
            return Reply(request, {200, "image/svg+xml", QrSvg(*modules)});
        }
        WebBackend::Reply later = AwaitReply(
            state_,
            [self = shared_from_this(), request = std::make_shared<Request>(std::move(request))](
                WebReply reply) mutable { self->Reply(*request, std::move(reply)); });
        // The reply is the program's to give; the connection waits for it.
        stream_.expires_never();
        if (path == "/api/playlist")
            return state_.backend.Playlist(std::move(later));
        if (path == "/api/cover")
            return state_.backend.Cover(std::move(later));
        // An unknown API path is answered through `later` as well, so every API reply takes the
        // same path.
        later({404, "text/plain; charset=utf-8", "Nicht gefunden\n"});
    }

    void Reply(const Request& request, WebReply reply) {
        auto response =
            std::make_shared<Response>(static_cast<http::status>(reply.status), request.version());
        response->set(http::field::server, "Zorva");
        response->set(http::field::content_type, reply.contentType);
        response->set(http::field::cache_control, "no-store");
        response->set("X-Content-Type-Options", "nosniff");
        response->set("Referrer-Policy", "no-referrer");
        response->set("X-Frame-Options", "DENY");
        response->set("Content-Security-Policy", PAGE_POLICY);
        response->keep_alive(request.keep_alive());
        if (request.method() != http::verb::head)
            response->body() = std::move(reply.body);
        response->prepare_payload();
        // For HEAD the body stays unmoved and unsent, and prepare_payload has set the length to 0.
        // Content-Length is therefore set afterwards to the size a GET would carry.
        if (request.method() == http::verb::head)
            response->content_length(reply.body.size());
        Write(std::move(response));
    }

    // A request that breaks the rules: the status, then the close.
    void Refuse(http::status status) {
        // 11 is HTTP/1.1, used as is because the request may not have been parsed.
        auto response = std::make_shared<Response>(status, 11);
        response->set(http::field::server, "Zorva");
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        // Makes need_eof true, so Write closes the connection after sending.
        response->keep_alive(false);
        response->body() = std::to_string(static_cast<int>(status)) + "\n";
        response->prepare_payload();
        Write(std::move(response));
    }

    // The lambda holds `response`, so it outlives the asynchronous write; the write has its own
    // time limit.
    void Write(std::shared_ptr<Response> response) {
        stream_.expires_after(state_.options.limits.write);
        http::async_write(
            stream_, *response,
            [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                // need_eof holds when the response ends the connection. Otherwise the next request
                // on the same connection is read.
                if (error || response->need_eof())
                    return self->Close();
                self->Read();
            });
    }

    void Close() {
        beast::error_code ignored;
        // Shutting down the send side before closing lets the peer read the whole reply. Errors
        // are ignored because the socket is going anyway.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    WebDoor::State& state_;
    beast::tcp_stream stream_;
    ConnectionSlot slot_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

WebPeer PeerOf(const tcp::socket& socket) {
    WebPeer peer;
    beast::error_code error;
    const tcp::endpoint endpoint = socket.remote_endpoint(error);
    // On error, a default-constructed WebPeer is returned.
    if (error)
        return peer;
    net::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    peer.address = address.to_string();
    if (address.is_v4())
        peer.ipv4NetworkOrder = htonl(address.to_v4().to_uint());
    peer.port = endpoint.port();
    return peer;
}

void ServeHttp(WebDoor::State& state, tcp::socket socket, ConnectionSlot slot) {
    // Nothing else keeps the session; the shared_ptr lives on in the read handler that Read
    // starts.
    std::make_shared<HttpSession>(state, std::move(socket), std::move(slot))->Read();
}

}  // namespace zorva
