#pragma once
// The playlist stream: PKT_PLAYLIST_BEGIN, one PKT_PLAYLIST_ENTRY per entry
// in playlist order, PKT_PLAYLIST_END. Runs on the server thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "plugin/PlayerLink.h"

namespace zorva {

// Where whole packets go; true when every byte was sent.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    virtual bool SendPacket(std::span<const std::uint8_t> packet) = 0;
};

// Packets are gathered into sends of about this many bytes: one system call
// per entry made the stream a tenth as fast as the wire.
inline constexpr std::size_t PLAYLIST_SEND_BLOCK = 256 * 1024;

// Sends the stream with `playlistBusy` set throughout, so no status record
// goes in between. Whole packets are gathered into sends of at least
// `sendBlock` bytes (the last one shorter); the bytes on the wire are the
// same as one send per packet. After a failed send no further entries
// follow, but the end packet is still tried. An index for which the player
// has no title (the list shrank meanwhile) goes out as an empty entry, which
// keeps the client's indices aligned.
void SendPlaylist(const PlayerLink& player, PacketSink& sink, std::atomic<bool>& playlistBusy,
                  std::size_t sendBlock = PLAYLIST_SEND_BLOCK);

}  // namespace zorva
