#include "launcher/LoopbackPeerOwner.h"

#include <unistd.h>

#include <string>

#include "common/SocketTable.h"

namespace zorva {

std::optional<std::uint32_t> FindSocketOwner(std::string_view table, TcpPeer peer,
                                             std::uint16_t serverPort) {
    for (const SocketRow& row : ParseSocketTable(table)) {
        if (row.localAddress == peer.addressNetworkOrder && row.localPort == peer.port &&
            row.remotePort == serverPort)
            return row.uid;
    }
    return std::nullopt;
}

bool IsPeerOfThisUser(TcpPeer peer, std::uint16_t serverPort) {
    for (const SocketRow& row : ReadSocketTables()) {
        if (row.localAddress == peer.addressNetworkOrder && row.localPort == peer.port &&
            row.remotePort == serverPort)
            return row.uid == static_cast<std::uint32_t>(::geteuid());
    }
    return false;
}

}  // namespace zorva
