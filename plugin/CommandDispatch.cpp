#include "plugin/CommandDispatch.h"

#include "protocol/MessageCodes.h"

namespace zorva {

namespace {
constexpr std::uint32_t MAX_VOLUME = 255;
}

ArgumentRule ClassifyArgument(const CommandPacket& command) {
    if (command.argument == 0 || CommandTakesArgument(command.code))
        return ArgumentRule::Dispatch;
    return command.argument <= MAX_DISCARD_BYTES ? ArgumentRule::Discard : ArgumentRule::Disconnect;
}

void DispatchCommand(const PlayerLink& player, const CommandPacket& command,
                     CommandTarget& target) {
    const std::uint32_t argument = command.argument;
    switch (command.code) {
        case CMD_PLAY:
            player.Command(PLAYER_CMD_PLAY);
            break;
        case CMD_PAUSE:
            player.Command(PLAYER_CMD_PAUSE);
            break;
        case CMD_STOP:
            player.Command(PLAYER_CMD_STOP);
            break;
        case CMD_NEXT:
            player.Command(PLAYER_CMD_NEXT);
            break;
        case CMD_PREVIOUS:
            player.Command(PLAYER_CMD_PREVIOUS);
            break;
        case CMD_SET_VOLUME:
            player.Ipc(IPC_SETVOLUME, argument > MAX_VOLUME ? MAX_VOLUME : argument);
            break;
        case CMD_TOGGLE_REPEAT:
            player.Ipc(IPC_SET_REPEAT, player.Ipc(IPC_GET_REPEAT) == 0 ? 1 : 0);
            break;
        case CMD_TOGGLE_SHUFFLE:
            player.Ipc(IPC_SET_SHUFFLE, player.Ipc(IPC_GET_SHUFFLE) == 0 ? 1 : 0);
            break;
        case CMD_SEEK:
            player.Ipc(IPC_JUMPTOTIME, argument);
            break;
        case CMD_SHUTDOWN_PC:
            target.ShutdownPc(false, false);
            break;
        case CMD_RESTART_PC:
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
