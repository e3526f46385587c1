#pragma once
// The one-packet requests between the programs (the plug-in's release
// request, the client's start request): connect, one header, close.
// Any thread; `socket` may be closed from another thread to cut it short.

#include <cstdint>
#include <functional>

#include "common/CNetSocket.h"
#include "protocol/Packet.h"

namespace zorva {

// Connects `socket` to host:port without a connect time-out (a `stop`
// ends the connect), sends the header without a send time-out, keeps the
// connection open while `whileOpen` runs (if given), then closes it. False
// only when the connect failed; whether the header went out is not told,
// since the receiver answers nothing either way.
bool SendOneHeader(CNetSocket& socket, const char* host, std::uint16_t port, PacketHeader header,
                   const std::function<void()>& whileOpen = {}, const StopSignal* stop = nullptr);

}  // namespace zorva
