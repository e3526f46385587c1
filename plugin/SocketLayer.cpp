#include "plugin/SocketLayer.h"

namespace zorva {

int WSAStartup(std::uint16_t requestedVersion, std::uint16_t& grantedVersion) {
    grantedVersion = requestedVersion;  // POSIX sockets speak every version asked for
    return 0;
}

void WSACleanup() {}

}  // namespace zorva
