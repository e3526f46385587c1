/*
 * Turns a peer's address, admission and socket owner into rights, then picks each header's action
 * from its length first and its code second.
 */
#include "launcher/ServiceDecision.h"

#include <arpa/inet.h>

namespace zorva {

bool IsLoopbackAddress(std::uint32_t addressNetworkOrder) {
    return (ntohl(addressNetworkOrder) >> 24) == 127;
}

PeerRights RightsOf(std::uint32_t addressNetworkOrder, bool admittedByServerRule, bool ownUser) {
    return {IsLoopbackAddress(addressNetworkOrder) && ownUser, admittedByServerRule};
}

HeaderAction DecideHeaderAction(PacketHeader header, PeerRights rights) {
    // Length is judged before code: 600 closes, 10 is read and dropped, and only length 0 is taken
    // as a command.
    if (header.length > LAUNCHER_MAX_PAYLOAD)
        return HeaderAction::Close;
    if (header.length != 0)
        return HeaderAction::ReadAndDrop;
    switch (header.code) {
        case CMD_START_PLAYER:
            return rights.mayStartPlayer ? HeaderAction::StartPlayer : HeaderAction::Close;
        case CMD_RELEASE_PORT:
            return rights.mayReleasePort ? HeaderAction::ReleasePort : HeaderAction::Ignore;
        default:
            return HeaderAction::Ignore;
    }
}

}  // namespace zorva
