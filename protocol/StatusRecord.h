#pragma once
// The status record (PKT_STATUS payload) and the playlist stream's packets.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/Packet.h"

namespace zorva {

inline constexpr std::string_view STATUS_FORMAT = "DDDDDDDDDDDDSSS";
inline constexpr int STATUS_FIELD_COUNT = 15;
// Twelve integers and three empty texts with their zeros.
inline constexpr int MIN_STATUS_PAYLOAD = 51;
// Bytes of a status packet besides its texts: header, twelve integers, the
// three texts' zeros and the unsent zero after them. In the plug-in's
// 2048-byte buffer that leaves 1992 bytes for the texts.
inline constexpr int STATUS_FIXED_BYTES = HEADER_SIZE + 48 + 3 + 1;

// Play states as IPC_ISPLAYING reports them.
inline constexpr std::int32_t PLAYSTATE_STOPPED = 0;
inline constexpr std::int32_t PLAYSTATE_PLAYING = 1;
inline constexpr std::int32_t PLAYSTATE_PAUSED = 3;

// Texts are 8-bit, exactly as the player returns them.
struct StatusRecord {
    std::int32_t videoState = 0;
    std::int32_t sampleRate = 0;
    std::int32_t bitrate = 0;
    std::int32_t channels = 0;
    std::int32_t trackLength = 0;
    std::int32_t position = 0;
    std::int32_t playlistLength = 0;
    std::int32_t playlistIndex = 0;
    std::int32_t playState = 0;
    std::int32_t shuffle = 0;
    std::int32_t repeat = 0;
    std::int32_t volume = 0;
    std::string title;
    std::string artist;
    std::string fileName;

    bool operator==(const StatusRecord&) const = default;
};

// Builds the whole PKT_STATUS packet into `buffer` (cleared first) and
// returns the bytes to send, or 0 when it cannot fit. When the three texts
// together exceed what the buffer holds, the longest are cut first, evenly,
// so each keeps as much as the room allows.
std::uint16_t BuildStatusPacket(const StatusRecord& record, std::span<std::uint8_t> buffer);

// Parses a PKT_STATUS payload the way the client takes it: the integers read
// before a short parse stopped are stored, the texts only when all fifteen
// fields were read. Returns the field count.
int ParseStatusPayload(const std::uint8_t* payload, std::uint16_t length, StatusRecord& record);

// Fixed packets of the playlist stream.
std::array<std::uint8_t, HEADER_SIZE> PlaylistBeginPacket();
std::array<std::uint8_t, HEADER_SIZE> PlaylistEndPacket();

// Writes one PKT_PLAYLIST_ENTRY (header and the title's first 2040 bytes, no
// zero) into `buffer` and returns its size, or 0 when it does not fit.
std::size_t BuildPlaylistEntry(std::string_view title, std::span<std::uint8_t> buffer);

}  // namespace zorva
