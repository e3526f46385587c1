/*
 * Checks status packets built from a StatusRecord and parsed back, plus the playlist stream
 * packets. A status payload holds twelve 32-bit numbers and three zero-ended texts, so with empty
 * texts it is 48 + 3 = 51 bytes and parses as 15 fields. BuildStatusPacket shortens texts to fit
 * the packet buffer, and ParseStatusPayload returns how many fields it read.
 */
#include "protocol/StatusRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/SampleStatus.h"

namespace zorva {
namespace {

using ::testing::ElementsAre;

using test::SampleStatusRecord;

TEST(StatusPacket, EmptyTextsMakeA51BytePayload) {
    std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE, 0xEE);
    // The header reads FF 40 then 0x33 = 51, the payload length with every number and three empty
    // texts.
    const auto size = BuildStatusPacket(StatusRecord{}, buffer);
    ASSERT_EQ(size, HEADER_SIZE + MIN_STATUS_PAYLOAD);
    EXPECT_THAT(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 4),
                ElementsAre(0xFF, 0x40, 0x33, 0x00));
    StatusRecord parsed;
    // The stale title must give way to the payload's empty text, so a full parse overwrites every
    // field.
    parsed.title = "old";
    EXPECT_EQ(ParseStatusPayload(buffer.data() + 4, MIN_STATUS_PAYLOAD, parsed),
              STATUS_FIELD_COUNT);
    EXPECT_EQ(parsed, StatusRecord{});
}

TEST(StatusPacket, RoundTripsEveryField) {
    std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE);
    const StatusRecord record = SampleStatusRecord();
    const auto size = BuildStatusPacket(record, buffer);
    ASSERT_GT(size, 0);
    const PacketHeader header = DecodeHeader(buffer.data());
    EXPECT_EQ(header.code, PKT_STATUS);
    // The header's length equals the returned size less the 4-byte header.
    EXPECT_EQ(header.length, size - HEADER_SIZE);
    StatusRecord parsed;
    ASSERT_EQ(ParseStatusPayload(buffer.data() + 4, header.length, parsed), 15);
    EXPECT_EQ(parsed, record);
}

TEST(StatusPacket, ShortParseKeepsTextsButTakesTheNumbersRead) {
    std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE);
    const auto size = BuildStatusPacket(SampleStatusRecord(), buffer);
    // Drop the third text and its zero: fourteen fields.
    const auto length =
        static_cast<std::uint16_t>(size - HEADER_SIZE - SampleStatusRecord().fileName.size() - 1);
    // With the file name and its zero cut off the parse is one field short: the numbers read are
    // still stored, but every text is left as it was.
    StatusRecord parsed;
    parsed.title = "kept";
    parsed.volume = 7;
    EXPECT_EQ(ParseStatusPayload(buffer.data() + 4, length, parsed), 14);
    EXPECT_EQ(parsed.title, "kept");
    EXPECT_EQ(parsed.fileName, "");
    EXPECT_EQ(parsed.volume, SampleStatusRecord().volume);
    EXPECT_EQ(parsed.playlistIndex, SampleStatusRecord().playlistIndex);
}

TEST(StatusPacket, NegativeNumbersTravelAsTheyAre) {
    StatusRecord record;
    // Signed values travel as their 32-bit pattern and come back unchanged; with empty texts the
    // payload stays at the minimum length.
    record.position = -1;
    record.playlistLength = -5;
    std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE);
    ASSERT_GT(BuildStatusPacket(record, buffer), 0);
    StatusRecord parsed;
    ASSERT_EQ(ParseStatusPayload(buffer.data() + 4, MIN_STATUS_PAYLOAD, parsed), 15);
    EXPECT_EQ(parsed.position, -1);
    EXPECT_EQ(parsed.playlistLength, -5);
}

// Texts too long for the 2048-byte buffer are cut, longest first, so the
// packet always fits and still parses.
TEST(StatusPacket, OversizedTextsAreShortenedToFit) {
    struct Case {
        std::size_t title, artist, file;
        std::size_t wantTitle, wantArtist, wantFile;
    };
    // The text budget is 2048 less 4 header bytes, 48 number bytes, 3 zeros and the unsent zero,
    // which is 1992; so 1023 + 1023 is cut to 996 each, and 1023, 1023, 4000 to 664 each.
    const Case cases[] = {
        {1023, 1023, 0, 996, 996, 0},      {10, 20, 1962, 10, 20, 1962},  // exactly 1992: untouched
        {10, 20, 1963, 10, 20, 1962},  // one over: the long one loses a byte
        {1023, 1023, 4000, 664, 664, 664}, {0, 0, 70000, 0, 0, 1992},
    };
    for (const auto& c : cases) {
        StatusRecord record;
        record.title.assign(c.title, 't');
        record.artist.assign(c.artist, 'a');
        record.fileName.assign(c.file, 'f');
        // The byte behind the 2048-byte span is a guard that must stay 0xEE.
        std::vector<std::uint8_t> storage(PACKET_BUFFER_SIZE + 1, 0xEE);
        const auto size = BuildStatusPacket(record, std::span(storage.data(), PACKET_BUFFER_SIZE));
        ASSERT_GT(size, 0) << c.file;
        // The size plus the unsent zero must still fit the buffer.
        EXPECT_LE(size + 1, PACKET_BUFFER_SIZE);
        EXPECT_EQ(storage[PACKET_BUFFER_SIZE], 0xEE);
        StatusRecord parsed;
        ASSERT_EQ(
            ParseStatusPayload(storage.data() + 4, DecodeHeader(storage.data()).length, parsed),
            15);
        EXPECT_EQ(parsed.title.size(), c.wantTitle) << c.title << "/" << c.artist << "/" << c.file;
        EXPECT_EQ(parsed.artist.size(), c.wantArtist);
        EXPECT_EQ(parsed.fileName.size(), c.wantFile);
    }
}

TEST(PlaylistStream, FixedPacketsAndEntries) {
    // The begin and end markers are bare headers with a zero length.
    EXPECT_THAT(PlaylistBeginPacket(), ElementsAre(0xF1, 0x60, 0x00, 0x00));
    EXPECT_THAT(PlaylistEndPacket(), ElementsAre(0xF6, 0x60, 0x00, 0x00));

    std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE, 0);
    // An empty entry is a bare header: the entry text has no counted zero.
    ASSERT_EQ(BuildPlaylistEntry("", buffer), 4u);
    EXPECT_THAT(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 4),
                ElementsAre(0xF2, 0x60, 0x00, 0x00));

    const std::string exact(2040, 'x');
    EXPECT_EQ(BuildPlaylistEntry(exact, buffer), 2044u);
    const std::string long_(3000, 'y');
    // A path longer than 2040 bytes is cut to 2040, seen in the length field F8 07 and the last
    // kept 'y' at offset 4 + 2039.
    ASSERT_EQ(BuildPlaylistEntry(long_, buffer), 2044u);
    EXPECT_THAT(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 4),
                ElementsAre(0xF2, 0x60, 0xF8, 0x07));
    EXPECT_EQ(buffer[4 + 2039], 'y');

    std::vector<std::uint8_t> small(10, 0);
    // A buffer too small for the whole entry yields 0 rather than a shortened entry.
    EXPECT_EQ(BuildPlaylistEntry("longer than six", small), 0u);
}

}  // namespace
}  // namespace zorva
