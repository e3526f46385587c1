#pragma once
// What the server does with one CommandPacket from the client. Pure logic
// over a PlayerLink; called on the server thread.

#include <cstdint>

#include "plugin/PlayerLink.h"
#include "protocol/Packet.h"

namespace zorva {

enum class ArgumentRule {
    Dispatch,    // carry the command out
    Discard,     // read `argument` bytes, drop them and the command
    Disconnect,  // more than 512 bytes announced: close without answering
};

// A non-zero argument on a code that takes none counts bytes that follow.
ArgumentRule ClassifyArgument(const CommandPacket& command);

// The commands that need more than one window message.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void ShutdownPc(bool restart, bool startPlayerAfterRestart) = 0;
    virtual void SendPlaylist() = 0;
};

// Carries out one command by the dispatch table; unknown codes do nothing.
void DispatchCommand(const PlayerLink& player, const CommandPacket& command, CommandTarget& target);

}  // namespace zorva
