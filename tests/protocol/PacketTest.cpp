/*
 * Pins down the wire format of the packet helpers: fixed headers, six-byte commands, and the
 * format-driven BuildPacket and ParsePacket. Headers are a 16-bit code then a 16-bit second field,
 * both low byte first. BuildPacket writes one field per format letter and returns the total size;
 * ParsePacket fills typed targets and returns how many fields fitted in the payload. Tests compare
 * exact bytes, often one past the reported size, so what is sent and what is left in the buffer
 * are both fixed.
 */
#include "protocol/Packet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace zorva {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Copies the first `count` bytes so a matcher can also see bytes beyond the reported size, such as
// the unsent zero after the last field.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(FixedPackets, HaveTheirWireBytes) {
    EXPECT_THAT(EncodeHeader({PKT_REFUSED, REFUSED_MARKER}), ElementsAre(0xAD, 0x0B, 0x55, 0x0A));
    EXPECT_THAT(EncodeHeader({CMD_START_PLAYER, 0}), ElementsAre(0x00, 0x70, 0x00, 0x00));
    EXPECT_THAT(EncodeHeader({CMD_RELEASE_PORT, 0}), ElementsAre(0x11, 0x70, 0x00, 0x00));
    // The hello is a header with length 4 followed by a 32-bit value, so 0x5012 appears as 12 50
    // 00 00.
    EXPECT_THAT(EncodeHello(0x5012), ElementsAre(0x00, 0x0B, 0x04, 0x00, 0x12, 0x50, 0x00, 0x00));
}

TEST(CommandPacket, IsSixPackedLittleEndianBytes) {
    const auto bytes = EncodeCommand({CMD_SEEK, 95000});
    // A command has no length field: two code bytes and four argument bytes, so 95000 = 0x00017318
    // is sent as 18 73 01 00.
    EXPECT_THAT(bytes, ElementsAre(0xF8, 0x40, 0x18, 0x73, 0x01, 0x00));
    const CommandPacket back = DecodeCommand(bytes.data());
    EXPECT_EQ(back.code, CMD_SEEK);
    EXPECT_EQ(back.argument, 95000u);
}

TEST(Refusal, NeedsBothCodeAndMarker) {
    const std::uint8_t refused[] = {0xAD, 0x0B, 0x55, 0x0A};
    // Same code but a different second field must not count as a refusal.
    const std::uint8_t lookalike[] = {0xAD, 0x0B, 0x04, 0x00};
    EXPECT_TRUE(IsRefusal(DecodeHeader(refused)));
    EXPECT_FALSE(IsRefusal(DecodeHeader(lookalike)));
}

TEST(CommandTakesArgument, OnlyTheFourValueCommands) {
    for (std::uint16_t code : {CMD_SET_VOLUME, CMD_SEEK, CMD_RESTART_PC, CMD_PLAY_ENTRY})
        EXPECT_TRUE(CommandTakesArgument(code)) << std::hex << code;
    for (std::uint16_t code : {CMD_PLAY, CMD_SHUTDOWN_PC, CMD_GET_PLAYLIST, std::uint16_t{0x1234}})
        EXPECT_FALSE(CommandTakesArgument(code)) << std::hex << code;
}

TEST(BuildPacket, IntegerAndTextWithTrailingUnsentZero) {
    std::vector<std::uint8_t> buffer(32, 0xEE);
    // The payload is 4 bytes for D plus 'a', 'b' and their zero, so the length field is 7 and the
    // size 4 + 7 = 11; a further zero at byte 11 is written but not counted.
    const auto size = BuildPacket(0x40FF, buffer, "DS", {1, "ab"});
    ASSERT_EQ(size, 11);
    EXPECT_THAT(Bytes(buffer, 12), ElementsAre(0xFF, 0x40, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61,
                                               0x62, 0x00, 0x00));
}

TEST(BuildPacket, LowercaseSLetsTheNextFieldOverwriteTheZero) {
    std::vector<std::uint8_t> buffer(16, 0xEE);
    // With lowercase s the text's zero is not counted: the length is 2 for "ab" plus 1 for B, the
    // 5 lands where the zero was, and a zero still follows at byte 7.
    const auto size = BuildPacket(0x1234, buffer, "sB", {"ab", 5});
    ASSERT_EQ(size, 7);
    EXPECT_THAT(Bytes(buffer, 8), ElementsAre(0x34, 0x12, 0x03, 0x00, 0x61, 0x62, 0x05, 0x00));
}

TEST(BuildPacket, UnknownLettersConsumeNoValue) {
    std::vector<std::uint8_t> buffer(16, 0);
    // X is skipped without taking a value, so both integers go to the D fields and the length is
    // 8.
    ASSERT_EQ(BuildPacket(1, buffer, "DXD", {1, 2}), 12);
    EXPECT_THAT(Bytes(buffer, 12), ElementsAre(0x01, 0x00, 0x08, 0x00, 1, 0, 0, 0, 2, 0, 0, 0));
}

TEST(BuildPacket, WidthsOfBWAndDTakeLowBits) {
    std::vector<std::uint8_t> buffer(16, 0);
    // Each width keeps only its low bits: 0x1FF gives FF, 0x12345 gives 45 23, and -1 fills four
    // bytes with FF.
    ASSERT_EQ(BuildPacket(2, buffer, "BWD", {0x1FF, 0x12345, -1}), 4 + 1 + 2 + 4);
    EXPECT_THAT(Bytes(buffer, 11),
                ElementsAre(0x02, 0x00, 0x07, 0x00, 0xFF, 0x45, 0x23, 0xFF, 0xFF, 0xFF, 0xFF));
}

TEST(BuildPacket, AbsentTextIsAnEmptyFieldOverTheClearedBuffer) {
    std::vector<std::uint8_t> buffer(16, 0);
    const char* absent = nullptr;
    // A null text is sent as a lone zero, so null and "x" make a 3-byte payload.
    ASSERT_EQ(BuildPacket(3, buffer, "SS", {absent, "x"}), 4 + 1 + 2);
    EXPECT_THAT(Bytes(buffer, 7), ElementsAre(0x03, 0x00, 0x03, 0x00, 0x00, 'x', 0x00));
}

TEST(BuildPacket, NeverWritesPastItsBuffer) {
    // 11 bytes to send plus the unsent zero need 12; one less must fail
    // without touching the guard byte behind the span.
    std::vector<std::uint8_t> storage(13, 0xEE);
    // A span one byte too small makes BuildPacket return 0 and leave byte 11 as it was.
    EXPECT_EQ(BuildPacket(0x40FF, std::span(storage.data(), 11), "DS", {1, "ab"}), 0);
    EXPECT_EQ(storage[11], 0xEE);
    // With room for the unsent zero it succeeds, and the guard at byte 12 stays.
    EXPECT_EQ(BuildPacket(0x40FF, std::span(storage.data(), 12), "DS", {1, "ab"}), 11);
    EXPECT_EQ(storage[12], 0xEE);
}

TEST(BuildPacket, RefusesMismatchedOrMissingValues) {
    std::vector<std::uint8_t> buffer(32, 0);
    // A text for a D field, a number for an S field and too few values each make BuildPacket
    // return 0.
    EXPECT_EQ(BuildPacket(1, buffer, "D", {"text"}), 0);
    EXPECT_EQ(BuildPacket(1, buffer, "S", {7}), 0);
    EXPECT_EQ(BuildPacket(1, buffer, "DD", {7}), 0);
}

struct Fields {
    std::uint32_t a = 0, b = 0;
    const char* text = nullptr;
};

TEST(ParsePacket, CountsFieldsUntilThePayloadEnds) {
    // Three D fields and one S; a format with more letters stops at the end.
    const std::uint8_t payload[] = {1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0};
    Fields f;
    std::uint32_t extra = 99;
    // Only three fields fit in 11 bytes, so the fourth target keeps its 99; the text target points
    // into the payload itself.
    EXPECT_EQ(ParsePacket(payload, sizeof payload, "DDSD", {&f.a, &f.b, &f.text, &extra}), 3);
    EXPECT_EQ(f.a, 1u);
    EXPECT_EQ(f.b, 2u);
    EXPECT_STREQ(f.text, "hi");
    EXPECT_EQ(f.text, reinterpret_cast<const char*>(payload + 8));  // points into the data
    EXPECT_EQ(extra, 99u);
}

TEST(ParsePacket, EmptyFormatAndUnknownLetters) {
    const std::uint8_t payload[] = {5, 0, 0, 0};
    std::uint32_t value = 0;
    EXPECT_EQ(ParsePacket(payload, 4, "", {&value}), 0);
    // An empty format reads nothing; X takes no target, so D reads 5 into the first one and the
    // count is 1.
    EXPECT_EQ(ParsePacket(payload, 4, "XD", {&value}), 1);
    EXPECT_EQ(value, 5u);
}

// Parses `payload` with one scratch target of the right kind per letter.
// The payload sits at the front of a larger zeroed buffer, so a parser that
// ignored the length would find a zero and count a cut-off field.
int ParseWithScratch(const std::vector<std::uint8_t>& payload, std::string_view format) {
    std::vector<std::uint8_t> buffer(payload);
    buffer.resize(payload.size() + 32, 0);
    // One slot per letter in each vector keeps indices aligned with the format; only the slot of
    // the letter's kind is used.
    std::vector<std::uint32_t> dwords(format.size());
    std::vector<std::uint16_t> words(format.size());
    std::vector<const char*> texts(format.size());
    std::vector<ParseTarget> targets;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == 'W')
            targets.emplace_back(&words[i]);
        else if (format[i] == 'S')
            targets.emplace_back(&texts[i]);
        else
            targets.emplace_back(&dwords[i]);
    }
    // The length passed is the real payload size, not the padded buffer's.
    return ParsePacket(buffer.data(), static_cast<std::uint16_t>(payload.size()), format, targets);
}

TEST(ParsePacket, NeverReadsAFieldThatEndsOutsideThePayload) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        const char* format;
        int expected;
    };
    // A text whose zero is the payload's last byte still counts, while a two-byte D or one-byte W
    // does not; 51 zero bytes hold twelve D fields and three empty texts, leaving the sixteenth
    // letter unread.
    const Case cases[] = {
        {"D cut short", {1, 0, 0, 0, 2, 0}, "DD", 1},
        {"S without its zero", {1, 0, 0, 0, 'a', 'b'}, "DS", 1},
        {"S whose zero is the last byte", {'a', 'b', 0}, "S", 1},
        {"W cut short", {7}, "W", 0},
        {"sixteen letters on fifteen fields", std::vector<std::uint8_t>(48 + 3, 0),
         "DDDDDDDDDDDDSSSD", 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWithScratch(c.payload, c.format), c.expected) << c.name;
}

TEST(ParsePacket, ByteWordAndBlockTargets) {
    std::vector<std::uint8_t> payload = {0x7F, 0x34, 0x12};
    for (int i = 0; i < 20; ++i)
        payload.push_back(static_cast<std::uint8_t>(i));
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::array<std::uint8_t, ParseTarget::BLOCK_SIZE> block{};
    // B takes 0x7F, W reads 34 12 as 0x1234, and H copies the following bytes into the block, so
    // its index 19 holds 19.
    EXPECT_EQ(ParsePacket(payload.data(), static_cast<std::uint16_t>(payload.size()), "BWH",
                          {&byte, &word, &block}),
              3);
    EXPECT_EQ(byte, 0x7F);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(block[19], 19);
}

}  // namespace
}  // namespace zorva
