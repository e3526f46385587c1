/*
 * Test clients for the web server on 127.0.0.1. RawHttp sends a prepared request and parses one
 * response, and Get and GetWithToken build that request. ClosedByPeer and ConnectTcp work on plain
 * descriptors, and PageClient speaks WebSocket the way the page does. Beast operations that may
 * hang are started asynchronously, and RunFor bounds them with a timeout.
 */
#include "tests/web/WebClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>

namespace zorva::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// Runs `ioc` until `done` or `timeout`; the pending operation is then
// cancelled by closing `socket`.
bool RunFor(net::io_context& ioc, const bool& done, std::chrono::milliseconds timeout,
            tcp::socket& socket) {
    // restart is needed because a previous run leaves the io_context stopped, which would make
    // run_one_for return at once.
    ioc.restart();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Short 20 ms slices let the loop notice done soon after the handler sets it.
    while (!done && std::chrono::steady_clock::now() < deadline)
        ioc.run_one_for(std::chrono::milliseconds(20));
    if (!done) {
        beast::error_code ignored;
        // Closing makes the pending operation end with an error. The 200 ms run then lets its
        // handler execute while the caller's locals it writes to still exist.
        socket.close(ignored);
        ioc.restart();
        ioc.run_for(std::chrono::milliseconds(200));
    }
    return done;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HttpAnswer RawHttp(std::uint16_t port, const std::string& request,
                   std::chrono::milliseconds timeout) {
    net::io_context ioc;
    tcp::socket socket(ioc);
    beast::error_code error;
    // Any failure here or while reading yields a default HttpAnswer.
    socket.connect({net::ip::make_address("127.0.0.1"), port}, error);
    if (error)
        return {};
    net::write(socket, net::buffer(request), error);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raised above Beast's default body limit so large responses still parse.
    parser.body_limit(64 * 1024 * 1024);
    bool done = false;
    beast::error_code readError;
    http::async_read(socket, buffer, parser, [&](beast::error_code e, std::size_t) {
        readError = e;
        done = true;
    });
    // Fails on a timeout as well as on a read error.
    if (!RunFor(ioc, done, timeout, socket) || readError)
        return {};
    HttpAnswer answer;
    const auto& response = parser.get();
    answer.status = static_cast<int>(response.result_int());
    answer.body = response.body();
    for (const auto& field : response)
        answer.headers[Lower(std::string(field.name_string()))] = std::string(field.value());
    return answer;
}

HttpAnswer Get(std::uint16_t port, const std::string& target,
               const std::map<std::string, std::string>& headers) {
    std::string request = "GET " + target + " HTTP/1.1\r\n";
    // The Host lookup is case-sensitive. An empty value suppresses its header, so {"Host", ""}
    // sends a request with no Host at all.
    if (headers.find("Host") == headers.end())
        request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& [name, value] : headers) {
        if (!value.empty())
            request += name + ": " + value + "\r\n";
    }
    request += "Connection: close\r\n\r\n";
    return RawHttp(port, request);
}

HttpAnswer GetWithToken(std::uint16_t port, const std::string& target, const std::string& token) {
    return Get(port, target, {{"Authorization", "Bearer " + token}});
}

bool ClosedByPeer(int descriptor, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char byte = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, 50) > 0) {
            // MSG_DONTWAIT keeps the read from blocking, and any data byte is read and discarded.
            const ssize_t got = ::recv(descriptor, &byte, 1, MSG_DONTWAIT);
            // 0 means an orderly close, and any error other than EAGAIN, such as a reset, also
            // counts as closed.
            if (got == 0 || (got < 0 && errno != EAGAIN))
                return true;
        }
    }
    return false;
}

int ConnectTcp(std::uint16_t port) {
    // The caller owns the returned descriptor and must close it, and -1 means the connect failed.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Keeps the Beast objects behind a pointer, and buffer holds read data between calls.
struct PageClient::Inside {
    net::io_context ioc;
    websocket::stream<tcp::socket> socket{ioc};
    beast::flat_buffer buffer;
};

PageClient::PageClient() : inside_(std::make_unique<Inside>()) {}
PageClient::~PageClient() {
    beast::error_code ignored;
    // Closes only the TCP socket, without a WebSocket close handshake.
    inside_->socket.next_layer().close(ignored);
}

bool PageClient::Open(std::uint16_t port, std::string host, std::string origin) {
    if (host.empty())
        host = "127.0.0.1:" + std::to_string(port);
    if (origin.empty())
        origin = "http://" + host;
    beast::error_code error;
    inside_->socket.next_layer().connect({net::ip::make_address("127.0.0.1"), port}, error);
    if (error)
        return false;
    inside_->socket.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(http::field::origin, origin); }));
    websocket::response_type response;
    bool done = false;
    inside_->socket.async_handshake(response, host, "/ws", [&](beast::error_code e) {
        error = e;
        done = true;
    });
    if (!RunFor(inside_->ioc, done, std::chrono::seconds(5), inside_->socket.next_layer()))
        return false;
    // refused_ keeps the HTTP status of a rejected upgrade and is 0 on success. A timeout returns
    // before it is set.
    refused_ = error ? static_cast<int>(response.result_int()) : 0;
    return !error;
}

bool PageClient::Send(const std::string& text) {
    beast::error_code error;
    // Every message goes out as a text frame.
    inside_->socket.text(true);
    inside_->socket.write(net::buffer(text), error);
    return !error;
}

std::optional<std::string> PageClient::Receive(std::chrono::milliseconds timeout) {
    bool done = false;
    beast::error_code error;
    inside_->socket.async_read(inside_->buffer, [&](beast::error_code e, std::size_t) {
        error = e;
        done = true;
    });
    if (!RunFor(inside_->ioc, done, timeout, inside_->socket.next_layer()) || error)
        return std::nullopt;
    std::string text = beast::buffers_to_string(inside_->buffer.data());
    // Consuming the data makes the next Receive start with an empty buffer.
    inside_->buffer.consume(inside_->buffer.size());
    return text;
}

std::optional<std::string> PageClient::ReceiveContaining(const std::string& part,
                                                         std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Rounding up leaves at least 1 ms for a remainder under a millisecond, and the loop stops
        // only once the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto message = Receive(left);
        if (!message)
            return std::nullopt;
        // Messages without part are dropped.
        if (message->find(part) != std::string::npos)
            return message;
    }
}

bool PageClient::Pair(std::uint16_t port, const std::string& token) {
    // Opens with the default host and origin, sends the token as JSON, and waits for a message
    // containing "welcome".
    return Open(port) && Send(R"({"token":")" + token + "\"}") &&
           ReceiveContaining("welcome").has_value();
}

int PageClient::CloseCode() const {
    // The code from the close frame the server sent, known once a read has ended on it.
    return inside_->socket.reason().code;
}

bool PageClient::IsOpen() const {
    return inside_->socket.is_open();
}

}  // namespace zorva::test
