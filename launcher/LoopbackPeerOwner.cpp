/*
 * Finds the established socket in the kernel table and compares its owner with the effective uid.
 */
#include "launcher/LoopbackPeerOwner.h"

#include <unistd.h>

namespace zorva {

bool IsPeerOfThisUser(TcpEnd peer, TcpEnd server) {
    const auto socket = FindTcpSocket(peer, server, TcpState::Established);
    return socket && socket->uid == static_cast<std::uint32_t>(::geteuid());
}

}  // namespace zorva
