#pragma once
// The web door: HTTP and WebSocket on one port, for the page and its
// pushes. Boost.Beast on an asio event loop of the door's own thread.
//
//   GET /, /app.js, ...   the page's embedded files; nothing else
//   GET /api/playlist     the playlist as JSON          (token)
//   GET /api/cover        the current entry's picture   (token)
//   GET /api/pair         the pairing QR code as SVG    (token)
//   GET /ws               the WebSocket: {"token"} first, then commands in,
//                         status records out to every paired page
//
// A token travels as "Authorization: Bearer <token>" or in the socket's
// first message, never in a URL. Every request names this PC in its Host
// header; a WebSocket comes from the door's own page (Origin). Headers are
// capped at 8 KB, bodies and socket messages at 1 KB; a request must be
// read whole within the request time, a socket answers pings or goes.
//
// Thread rules: Start, Stop and the destructor on one owning thread (never
// the door's own); Publish, IsListening, WaitListening and Sockets from any
// thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "web/WebBackend.h"

namespace zorva {

class Poster;

inline constexpr std::uint16_t DEFAULT_WEB_PORT = 4053;
inline constexpr std::size_t MAX_PAGES = 16;

struct WebDoorLimits {
    std::size_t connections = 64;   // sockets of every kind; more are closed at once
    std::size_t pages = MAX_PAGES;  // WebSockets; more get 503
    std::size_t headerBytes = 8 * 1024;
    std::chrono::milliseconds request{15000};     // idle or slow: a whole request in this time
    std::chrono::milliseconds write{30000};       // a reply written in this time
    std::chrono::milliseconds hello{10000};       // the token after the socket opened
    std::chrono::milliseconds socketIdle{30000};  // silence (pings unanswered) closes a socket
};

struct WebDoorOptions {
    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = DEFAULT_WEB_PORT;  // 0: any free port (tests)
    std::string tokenVerifier;              // WebToken from the store
    std::vector<std::string> ownNames;      // OwnHostNames()
    bool playerRuns = true;                 // false in the launcher
    // While the port is taken (the launcher lets go of it within a poll),
    // binding is tried again this long.
    std::chrono::milliseconds bindLimit{0};
    WebDoorLimits limits;
};

class WebDoor {
public:
    // `backend` must outlive the door.
    WebDoor(WebDoorOptions options, WebBackend& backend);
    ~WebDoor();
    WebDoor(const WebDoor&) = delete;
    WebDoor& operator=(const WebDoor&) = delete;

    void Start();
    // Closes the listener and every connection and joins the thread. A
    // stopped door does not start again.
    void Stop();

    // A status record (JSON) for every paired page, now and for each page
    // paired later.
    void Publish(std::string statusJson);

    bool IsListening() const { return listening_; }
    // True once the port is bound; false when binding gave up or `timeout`
    // passed.
    bool WaitListening(std::chrono::milliseconds timeout);
    std::uint16_t Port() const { return boundPort_; }
    std::size_t Sockets() const { return sockets_; }

    struct State;  // the door thread's; defined with the sessions

private:
    std::shared_ptr<State> state_;  // dropped by Stop
    // Publish's way in, from any thread, until Stop detaches it.
    const std::shared_ptr<Poster> poster_;
    State* const rawState_;
    std::thread thread_;
    std::atomic<bool> listening_{false};
    std::atomic<std::uint16_t> boundPort_{0};
    std::atomic<std::size_t> sockets_{0};
    Event settled_{true};  // bound, or given up
};

}  // namespace zorva
