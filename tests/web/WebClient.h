#pragma once
// A browser's side of the web door for tests: raw HTTP requests and a
// page's WebSocket, each with a time-out. Test thread only.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zorva::test {

struct HttpAnswer {
    int status = 0;  // 0: closed without an answer
    std::string body;
    std::map<std::string, std::string> headers;  // names lower case
};

// Sends `request` exactly as given and reads one answer.
HttpAnswer RawHttp(std::uint16_t port, const std::string& request,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
// GET with Host 127.0.0.1:port and `headers`.
HttpAnswer Get(std::uint16_t port, const std::string& target,
               const std::map<std::string, std::string>& headers = {});
HttpAnswer GetWithToken(std::uint16_t port, const std::string& target, const std::string& token);

// True when the peer closed the connection within `timeout`.
bool ClosedByPeer(int descriptor, std::chrono::milliseconds timeout);
// A plain TCP connection to 127.0.0.1:port; -1 on failure. The caller closes it.
int ConnectTcp(std::uint16_t port);

class PageClient {
public:
    PageClient();
    ~PageClient();
    PageClient(const PageClient&) = delete;
    PageClient& operator=(const PageClient&) = delete;

    // The upgrade with these Host and Origin headers (empty: 127.0.0.1:port
    // and its http origin). False when refused; Refused() has the status.
    bool Open(std::uint16_t port, std::string host = {}, std::string origin = {});
    int Refused() const { return refused_; }
    bool Send(const std::string& text);
    // The next message; nullopt when the socket closed or nothing came.
    std::optional<std::string> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Messages until one contains `part`.
    std::optional<std::string> ReceiveContaining(
        const std::string& part, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Open, then the token; true once welcomed.
    bool Pair(std::uint16_t port, const std::string& token);
    // The close code the door sent (0 before a close).
    int CloseCode() const;
    bool IsOpen() const;

private:
    struct Inside;
    std::unique_ptr<Inside> inside_;
    int refused_ = 0;
};

}  // namespace zorva::test
