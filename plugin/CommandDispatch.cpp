/*
 * Turns one decoded client command into player actions. ClassifyArgument decides whether a packet
 * is carried out, has its announced bytes skipped, or ends the connection. DispatchCommand maps
 * button codes through a table to single player commands, and sends the other codes to window
 * messages or to the CommandTarget callbacks.
 */
#include "plugin/CommandDispatch.h"

#include <array>
#include <utility>

#include "protocol/MessageCodes.h"

namespace zorva {

namespace {

constexpr std::uint32_t MAX_VOLUME = 255;

// The codes that are one press of a player button.
constexpr std::array<std::pair<std::uint16_t, int>, 5> PLAYER_BUTTONS{{
    {CMD_PLAY, PLAYER_CMD_PLAY},
    {CMD_PAUSE, PLAYER_CMD_PAUSE},
    {CMD_STOP, PLAYER_CMD_STOP},
    {CMD_NEXT, PLAYER_CMD_NEXT},
    {CMD_PREVIOUS, PLAYER_CMD_PREVIOUS},
}};

// Repeat and shuffle: whatever the player has, the other.
void Toggle(const PlayerLink& player, int getIpc, int setIpc) {
    player.Ipc(setIpc, player.Ipc(getIpc) == 0 ? 1 : 0);
}

}  // namespace

ArgumentRule ClassifyArgument(const CommandPacket& command) {
    if (command.argument == 0 || CommandTakesArgument(command.code))
        return ArgumentRule::Dispatch;
    // A zero argument always dispatches. On a code that takes no argument, an argument of 100
    // gives Discard, while one above MAX_DISCARD_BYTES gives Disconnect.
    return command.argument <= MAX_DISCARD_BYTES ? ArgumentRule::Discard : ArgumentRule::Disconnect;
}

void DispatchCommand(const PlayerLink& player, const CommandPacket& command,
                     CommandTarget& target) {
    for (const auto& [code, commandId] : PLAYER_BUTTONS) {
        if (command.code == code) {
            player.Command(commandId);
            return;
        }
    }
    const std::uint32_t argument = command.argument;
    switch (command.code) {
        case CMD_SET_VOLUME:
            // Clamped, so an argument of 1000 sets the volume to 255.
            player.Ipc(IPC_SETVOLUME, argument > MAX_VOLUME ? MAX_VOLUME : argument);
            break;
        case CMD_TOGGLE_REPEAT:
            Toggle(player, IPC_GET_REPEAT, IPC_SET_REPEAT);
            break;
        case CMD_TOGGLE_SHUFFLE:
            Toggle(player, IPC_GET_SHUFFLE, IPC_SET_SHUFFLE);
            break;
        case CMD_SEEK:
            player.Ipc(IPC_JUMPTOTIME, argument);
            break;
        case CMD_SHUTDOWN_PC:
            target.ShutdownPc(false, false);
            break;
        case CMD_RESTART_PC:
            // Only the low 16 bits decide whether the player starts after the restart, so an
            // argument of 0x10000 counts as no.
            target.ShutdownPc(true, (argument & 0xFFFFu) != 0);
            break;
        case CMD_RESTART_PLAYER:
            player.Ipc(IPC_RESTARTWINAMP, 0);
            break;
        case CMD_CLOSE_PLAYER:
            player.CloseWindow();
            break;
        case CMD_GET_PLAYLIST:
            target.SendPlaylist();
            break;
        case CMD_PLAY_ENTRY:
            player.Ipc(IPC_SETPLAYLISTPOS, argument);
            player.Command(PLAYER_CMD_PLAY);
            break;
        default:
            break;
    }
}

}  // namespace zorva
