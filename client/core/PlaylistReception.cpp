/*
 * Collects the playlist entries that follow PKT_PLAYLIST_BEGIN, one PKT_PLAYLIST_ENTRY packet
 * each, until another code or a failed header read ends the stream. The overload with `complete`
 * tells the caller whether the stream ended on a code with every entry whole.
 */
#include "client/core/PlaylistReception.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "client/core/StreamReader.h"
#include "protocol/AnsiText.h"
#include "protocol/Packet.h"

namespace zorva {

namespace {

// Applies to each single read, not to the whole playlist.
constexpr std::chrono::seconds READ_TIMEOUT{5};
// The entry buffer holds 2048 bytes and its text must end in a zero.
constexpr std::size_t MAX_ENTRY_TEXT = PACKET_BUFFER_SIZE - 1;

}  // namespace

std::vector<std::u16string> ReceivePlaylist(StreamReader& reader) {
    bool complete = false;
    return ReceivePlaylist(reader, complete);
}

std::vector<std::u16string> ReceivePlaylist(StreamReader& reader, bool& complete) {
    complete = false;
    bool skipped = false;
    std::vector<std::u16string> entries;
    std::vector<std::uint8_t> payload;
    for (;;) {
        std::uint8_t headerBytes[HEADER_SIZE] = {};
        if (reader.ReceiveExact(headerBytes, HEADER_SIZE, READ_TIMEOUT) != HEADER_SIZE) {
            break;
        }
        const PacketHeader header = DecodeHeader(headerBytes);
        // Any other code ends the list, not only PKT_PLAYLIST_END; its payload is read so that
        // none of it is left in the reader.
        if (header.code != PKT_PLAYLIST_ENTRY) {
            if (header.length != 0) {
                payload.resize(header.length);
                if (reader.ReceiveExact(payload.data(), header.length, READ_TIMEOUT) !=
                    header.length) {
                    break;
                }
            }
            complete = !skipped;
            break;
        }
        // A read of 0 bytes would count as the peer's orderly close.
        if (header.length == 0) {
            entries.emplace_back();
            continue;
        }
        payload.resize(header.length);
        if (reader.ReceiveExact(payload.data(), header.length, READ_TIMEOUT) != header.length) {
            // The entry is left out, and `complete` can no longer become true.
            skipped = true;
            continue;
        }
        std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
        // A 5-byte payload "ab\0cd" gives "ab". With no zero, find returns npos, so a 3000-byte
        // entry is cut to 2047 bytes.
        text = text.substr(0, std::min(text.find('\0'), MAX_ENTRY_TEXT));
        entries.push_back(AnsiToUtf16(text));
    }
    return entries;
}

}  // namespace zorva
