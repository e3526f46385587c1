#pragma once
// One page's WebSocket: the token first, then commands in and status
// records out. Private to web/. Door thread only.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>

#include "web/DoorState.h"

namespace zorva {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

class PageSocket : public std::enable_shared_from_this<PageSocket> {
public:
    PageSocket(WebDoor::State& state, beast::tcp_stream stream, ConnectionSlot slot);
    ~PageSocket();
    PageSocket(const PageSocket&) = delete;
    PageSocket& operator=(const PageSocket&) = delete;

    // Completes the upgrade that `request` asked for.
    void Accept(http::request<http::string_body> request);
    // A status record; one not yet written is replaced by a newer one.
    void SendStatus(std::shared_ptr<const std::string> json);
    bool IsPaired() const { return paired_; }

private:
    void OnAccept(beast::error_code error);
    void Read();
    void OnRead(beast::error_code error, std::size_t bytes);
    void Take(const std::string& text);
    void Pair(const std::string& token);
    void Send(std::shared_ptr<const std::string> message);
    void Write();
    void OnWrite(beast::error_code error, std::size_t bytes);
    // Sends what is queued, then the close; reads and sends stop.
    void CloseWith(websocket::close_code code);
    void Unpair();

    WebDoor::State& state_;
    websocket::stream<beast::tcp_stream> socket_;
    ConnectionSlot slot_;
    WebPeer peer_;
    beast::flat_buffer buffer_;
    net::steady_timer hello_;
    std::deque<std::shared_ptr<const std::string>> queue_;  // front is being written
    bool writing_ = false;
    bool paired_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    websocket::close_code closeCode_ = websocket::close_code::normal;
};

}  // namespace zorva
