#pragma once
// What the web door asks of the program it runs in: the plug-in carries
// commands out on the player, the launcher starts the player. The door
// calls these on its own thread, so they must return at once; a reply may
// be given later from any thread, exactly once.

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/Packet.h"

namespace zorva {

struct WebPeer {
    std::string address;                 // as text, for the failure count and the notice
    std::uint32_t ipv4NetworkOrder = 0;  // 0 for an IPv6 peer
    std::uint16_t port = 0;
};

struct WebReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

class WebBackend {
public:
    using Reply = std::function<void(WebReply)>;

    virtual ~WebBackend() = default;
    // A native command from a paired page.
    virtual void Command(const WebPeer& peer, const CommandPacket& command) = 0;
    // "Player starten" from a paired page.
    virtual void StartPlayer() = 0;
    // The playlist as JSON, the current entry's picture.
    virtual void Playlist(Reply reply) = 0;
    virtual void Cover(Reply reply) = 0;
};

}  // namespace zorva
