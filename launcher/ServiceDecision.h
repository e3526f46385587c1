#pragma once
// What the launcher's service does with a peer and with each header it
// reads. Pure functions, callable from any thread.

#include <cstdint>

#include "protocol/Packet.h"

namespace zorva {

// Largest payload that is read and thrown away; a longer one closes the
// connection.
inline constexpr std::uint16_t LAUNCHER_MAX_PAYLOAD = 512;

// What a peer may ask of the launcher. Only the plug-in on this machine has
// a reason to free the port, and only a client that the plug-in itself would
// admit has a reason to start the player.
struct PeerRights {
    bool mayReleasePort = false;  // a loopback peer of this user
    bool mayStartPlayer = false;  // passes the plug-in's access check
};

// True for 127.0.0.0/8.
bool IsLoopbackAddress(std::uint32_t addressNetworkOrder);

// `ownUser`: the peer's socket belongs to the launcher's user. Any local
// program could otherwise take the port away from the launcher.
PeerRights RightsOf(std::uint32_t addressNetworkOrder, bool admittedByServerRule, bool ownUser);

// A peer that may do neither is closed as soon as it is accepted.
constexpr bool ShouldServe(PeerRights rights) {
    return rights.mayReleasePort || rights.mayStartPlayer;
}

enum class HeaderAction {
    ReadAndDrop,  // read `length` payload bytes, ignore them, keep serving
    Close,        // close the connection; serving ends without a command
    StartPlayer,  // start the player, then as ReleasePort
    ReleasePort,  // close both sockets and pause
    Ignore,       // read the next header
};

HeaderAction DecideHeaderAction(PacketHeader header, PeerRights rights);

}  // namespace zorva
