#pragma once
// Message codes and fixed sizes of the Zorva wire protocol.

#include <cstdint>

namespace zorva {

// Plug-in to client.
inline constexpr std::uint16_t PKT_HELLO = 0x0B00;
inline constexpr std::uint16_t PKT_REFUSED = 0x0BAD;
inline constexpr std::uint16_t PKT_STATUS = 0x40FF;
inline constexpr std::uint16_t PKT_PLAYLIST_BEGIN = 0x60F1;
inline constexpr std::uint16_t PKT_PLAYLIST_ENTRY = 0x60F2;
inline constexpr std::uint16_t PKT_PLAYLIST_END = 0x60F6;

// Client to plug-in.
inline constexpr std::uint16_t CMD_PLAY = 0x40F0;
inline constexpr std::uint16_t CMD_PAUSE = 0x40F1;
inline constexpr std::uint16_t CMD_STOP = 0x40F2;
inline constexpr std::uint16_t CMD_NEXT = 0x40F3;
inline constexpr std::uint16_t CMD_PREVIOUS = 0x40F4;
inline constexpr std::uint16_t CMD_SET_VOLUME = 0x40F5;
inline constexpr std::uint16_t CMD_TOGGLE_REPEAT = 0x40F6;
inline constexpr std::uint16_t CMD_TOGGLE_SHUFFLE = 0x40F7;
inline constexpr std::uint16_t CMD_SEEK = 0x40F8;
inline constexpr std::uint16_t CMD_SHUTDOWN_PC = 0x50F0;
inline constexpr std::uint16_t CMD_RESTART_PC = 0x50F1;
inline constexpr std::uint16_t CMD_RESTART_PLAYER = 0x50F2;
inline constexpr std::uint16_t CMD_CLOSE_PLAYER = 0x50F3;
inline constexpr std::uint16_t CMD_GET_PLAYLIST = 0x60F0;
inline constexpr std::uint16_t CMD_PLAY_ENTRY = 0x60FF;

// Client to launcher, and plug-in to launcher.
inline constexpr std::uint16_t CMD_START_PLAYER = 0x7000;
inline constexpr std::uint16_t CMD_RELEASE_PORT = 0x7011;

// PKT_REFUSED carries this marker in its length field and no payload.
inline constexpr std::uint16_t REFUSED_MARKER = 0x0A55;

inline constexpr std::uint16_t DEFAULT_SERVER_PORT = 4052;

inline constexpr int HEADER_SIZE = 4;
inline constexpr int COMMAND_PACKET_SIZE = 6;
inline constexpr int HELLO_PACKET_SIZE = 8;

// A command whose argument announces more following bytes than this closes
// the connection; up to this many are read and dropped.
inline constexpr std::uint32_t MAX_DISCARD_BYTES = 512;

// The plug-in builds status and playlist packets in a buffer of this size.
inline constexpr int PACKET_BUFFER_SIZE = 2048;
// Longest playlist title the plug-in sends; longer ones are cut.
inline constexpr int MAX_PLAYLIST_ENTRY = 2040;
// Largest status payload the client reads.
inline constexpr int MAX_STATUS_PAYLOAD = 3000;

// True for the four codes whose argument is a value rather than a count of
// bytes to throw away.
constexpr bool CommandTakesArgument(std::uint16_t code) {
    return code == CMD_SET_VOLUME || code == CMD_SEEK || code == CMD_RESTART_PC ||
           code == CMD_PLAY_ENTRY;
}

}  // namespace zorva
