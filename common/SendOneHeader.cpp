/*
 * Connects, writes one encoded header, runs the optional callback while the connection is open,
 * then closes it. The send's result is ignored, so false means only that the connect failed.
 */
#include "common/SendOneHeader.h"

namespace zorva {

bool SendOneHeader(CNetSocket& socket, const char* host, std::uint16_t port, PacketHeader header,
                   const std::function<void()>& whileOpen, const StopSignal* stop) {
    if (!socket.Connect(host, port, NO_TIMEOUT, IPPROTO_TCP_NUMBER, stop))
        return false;
    const auto bytes = EncodeHeader(header);
    socket.SendExact(bytes.data(), static_cast<int>(bytes.size()), NO_TIMEOUT);
    if (whileOpen)
        whileOpen();
    socket.Close();
    return true;
}

}  // namespace zorva
