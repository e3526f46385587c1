#pragma once
// Which user a loopback TCP peer belongs to, asked of the kernel's socket
// table, which knows the user that opened every socket of the machine.
// Callable from any thread.

#include "common/TcpSocketTable.h"

namespace zorva {

// True only when the peer's socket, whose own end is `peer` and whose other
// end is `server` (our end of the accepted connection), is found and belongs
// to this process's user.
bool IsPeerOfThisUser(TcpEnd peer, TcpEnd server);

}  // namespace zorva
