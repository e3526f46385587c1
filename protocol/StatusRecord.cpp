/*
 * Builds and parses the status packet with STATUS_FORMAT on top of BuildPacket and ParsePacket,
 * and builds the playlist stream's packets by hand. Before building, FitTexts shortens the title,
 * artist and file name so the whole packet, trailing zero included, fits the caller's buffer and
 * the 16-bit size. Parsing writes the integers straight into the record, but the texts stay
 * pointers into the payload until all fields have been read.
 */
#include "protocol/StatusRecord.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace zorva {
namespace {

// Cuts the texts so that together they take at most `budget` bytes: the
// longest are cut first, to one common length, so short texts stay whole.
std::array<std::size_t, 3> FitTexts(std::array<std::size_t, 3> lengths, std::size_t budget) {
    if (lengths[0] + lengths[1] + lengths[2] <= budget)
        return lengths;
    std::array<std::size_t, 3> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    // Find the largest cap c with sum(min(len, c)) <= budget.
    std::size_t fixed = 0;
    std::size_t cap = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::size_t remaining = sorted.size() - i;
        // The budget still free is split evenly among the texts not yet placed, and a text no
        // longer than its share stays whole. Example: lengths 10, 50, 100 with budget 90: 10 fits
        // its share of 30, then 50 exceeds its share of 40, so the cap is 40 and the result is 10,
        // 40, 40.
        const std::size_t share = (budget - fixed) / remaining;
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        fixed += sorted[i];
        cap = sorted[i];
    }
    for (auto& length : lengths)
        length = std::min(length, cap);
    assert(lengths[0] + lengths[1] + lengths[2] <= budget);
    return lengths;
}

}  // namespace

std::uint16_t BuildStatusPacket(const StatusRecord& record, std::span<std::uint8_t> buffer) {
    // Clearing the whole buffer first means any byte BuildPacket does not write reads as zero.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    const std::size_t fixed = STATUS_FIXED_BYTES;
    if (buffer.size() < fixed)
        return 0;
    const auto lengths =
        FitTexts({record.title.size(), record.artist.size(), record.fileName.size()},
                 std::min<std::size_t>(buffer.size(), 0x10000) - fixed);
    const std::string_view title(record.title.data(), lengths[0]);
    const std::string_view artist(record.artist.data(), lengths[1]);
    const std::string_view fileName(record.fileName.data(), lengths[2]);
    return BuildPacket(
        PKT_STATUS, buffer, STATUS_FORMAT,
        {record.videoState, record.sampleRate, record.bitrate, record.channels, record.trackLength,
         record.position, record.playlistLength, record.playlistIndex, record.playState,
         record.shuffle, record.repeat, record.volume, title, artist, fileName});
}

int ParseStatusPayload(const std::uint8_t* payload, std::uint16_t length, StatusRecord& record) {
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* fileName = nullptr;
    const int count =
        ParsePacket(payload, length, STATUS_FORMAT,
                    {&record.videoState, &record.sampleRate, &record.bitrate, &record.channels,
                     &record.trackLength, &record.position, &record.playlistLength,
                     &record.playlistIndex, &record.playState, &record.shuffle, &record.repeat,
                     &record.volume, &title, &artist, &fileName});
    // Texts are copied out of the payload only on a full parse, so a short payload leaves the
    // record's earlier texts as they were.
    if (count == STATUS_FIELD_COUNT) {
        record.title = title;
        record.artist = artist;
        record.fileName = fileName;
    }
    return count;
}

std::array<std::uint8_t, HEADER_SIZE> PlaylistBeginPacket() {
    return EncodeHeader({PKT_PLAYLIST_BEGIN, 0});
}

std::array<std::uint8_t, HEADER_SIZE> PlaylistEndPacket() {
    return EncodeHeader({PKT_PLAYLIST_END, 0});
}

std::size_t BuildPlaylistEntry(std::string_view title, std::span<std::uint8_t> buffer) {
    const std::size_t length = std::min<std::size_t>(title.size(), MAX_PLAYLIST_ENTRY);
    if (buffer.size() < HEADER_SIZE + length)
        return 0;
    const auto header = EncodeHeader({PKT_PLAYLIST_ENTRY, static_cast<std::uint16_t>(length)});
    std::memcpy(buffer.data(), header.data(), header.size());
    std::memcpy(buffer.data() + HEADER_SIZE, title.data(), length);
    return HEADER_SIZE + length;
}

}  // namespace zorva
