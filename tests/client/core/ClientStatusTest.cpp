/*
 * Checks the status helpers in isolation: the version text built from a numeric player version,
 * the parsing of a status payload into ClientStatus with its count of accepted fields, and the
 * reset after a lost connection. Payloads come from the fixture's StatusPacket with the header
 * removed, as the receive loop hands them over. A shorter length argument over the same buffer
 * stands in for a truncated record.
 */
#include "client/core/ClientStatus.h"

#include <gtest/gtest.h>

#include "tests/client/core/ConnectionFixture.h"

namespace zorva::test {
namespace {

// The cases show the rule: first hex digit, a dot, then every digit after the second. So 0x5012
// gives 5, skips 0 and keeps 12, while 0x12 leaves nothing after the dot.
TEST(PlayerVersionText, SkipsTheSecondHexDigit) {
    const struct {
        std::uint32_t version;
        std::u16string text;
    } cases[] = {
        {0x5012, u"Winamp 5.12"}, {0x2091, u"Winamp 2.91"},
        {0x5666, u"Winamp 5.66"}, {0x12, u"Winamp 1."},  // no third digit
        {0xA, u"Winamp A."},      {0x50123, u"Winamp 5.123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerVersionText(c.version), c.text) << std::hex << c.version;
    }
}

// The payload of a built record, as the receive loop hands it over.
Bytes Payload(const StatusRecord& record) {
    Bytes packet = StatusPacket(record);
    return Bytes(packet.begin() + HEADER_SIZE, packet.end());
}

TEST(ApplyStatusPayload, RecordWithEmptyTextsIsAcceptedWhole) {
    StatusRecord record = SampleStatusRecord();
    record.title.clear();
    record.artist.clear();
    record.fileName.clear();
    const Bytes payload = Payload(record);
    // 51 bytes = twelve 4-byte numbers (48) plus the three zero terminators of the empty texts,
    // making fifteen fields.
    ASSERT_EQ(payload.size(), 51u);

    ClientStatus status;
    status.title = u"old";
    // An empty text in a complete record still overwrites the old title.
    EXPECT_EQ(ApplyStatusPayload(status, payload.data(), 51), 15);
    EXPECT_EQ(status.sampleRate, 44);
    EXPECT_EQ(status.volume, 180);
    EXPECT_EQ(status.playlistIndex, 3);
    EXPECT_EQ(status.title, u"");
}

TEST(ApplyStatusPayload, WidensWindows1252Texts) {
    const Bytes payload = Payload(SampleStatusRecord());
    ClientStatus status;
    ASSERT_EQ(
        ApplyStatusPayload(status, payload.data(), static_cast<std::uint16_t>(payload.size())), 15);
    EXPECT_EQ(status.title, u"Caf\u00e9 del Mar");
    EXPECT_EQ(status.artist, u"Energy 52");
    EXPECT_EQ(status.fileName, u"C:\\Musik\\caf\u00e9.mp3");
}

TEST(ApplyStatusPayload, ShortRecordUpdatesTheNumbersItCarriesButNoText) {
    ClientStatus before;
    before.title = u"kept title";
    before.artist = u"kept artist";
    before.fileName = u"kept file";
    before.volume = 99;
    before.repeat = 7;

    StatusRecord record = SampleStatusRecord();
    const Bytes full = Payload(record);
    // Fourteen fields: the file name's text is missing entirely.
    const std::uint16_t fourteen =
        static_cast<std::uint16_t>(48 + record.title.size() + 1 + record.artist.size() + 1);
    ClientStatus status = before;
    EXPECT_EQ(ApplyStatusPayload(status, full.data(), fourteen), 14);
    EXPECT_EQ(status.sampleRate, 44);
    EXPECT_EQ(status.trackLength, 245);
    EXPECT_EQ(status.volume, 180);
    EXPECT_EQ(status.title, u"kept title");
    EXPECT_EQ(status.fileName, u"kept file");

    // Five fields: sampleRate to trackLength change, the rest stays.
    status = before;
    // 20 bytes are five 4-byte numbers: videoState first, then sampleRate through trackLength.
    EXPECT_EQ(ApplyStatusPayload(status, full.data(), 20), 5);
    EXPECT_EQ(status.trackLength, 245);
    EXPECT_EQ(status.position, 0);
    EXPECT_EQ(status.volume, 99);
    EXPECT_EQ(status.repeat, 7);
}

// A full sample record followed by a reset must equal a default ClientStatus except for the
// sample's volume of 180.
TEST(ResetStatusFields, ClearsEverythingButTheVolume) {
    ClientStatus status;
    const Bytes payload = Payload(SampleStatusRecord());
    ApplyStatusPayload(status, payload.data(), static_cast<std::uint16_t>(payload.size()));
    ResetStatusFields(status);
    ClientStatus expected;
    expected.volume = 180;
    EXPECT_EQ(status, expected);
}

}  // namespace
}  // namespace zorva::test
