// Spelling and text-data rules of the settings store, as pure functions.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/RegistryNames.h"
#include "common/RegistryText.h"

namespace zorva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// FoldName must match case pairs given as UTF-8 across ASCII, Latin-1, the windows-1252 additions,
// Latin Extended-A, accented Greek and Cyrillic.
TEST(FoldName, SpellingsThatDifferOnlyInCaseMatch) {
    const struct {
        const char* a;
        const char* b;
    } pairs[] = {
        {"WakeOnLAN", "wakeonlan"},
        {"Software\\Oskavel\\Zorva", "SOFTWARE\\oskavel\\zORVA"},
        {"Über", "über"},
        {"ÄÖÜ", "äöü"},
        {"ÀÉÎÕØÞ", "àéîõøþ"},
        {"ŠŒŽŸ", "šœžÿ"},  // the letters windows-1252 adds above Latin-1
        {"ŁĄĆĘŃŹŻ", "łąćęńźż"},
        {"ΣΩΆΏ", "σωάώ"},
        {"ЖЁЯ", "жёя"},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(FoldName(p.a), FoldName(p.b)) << p.a << " / " << p.b;
}

// × (U+00D7) and ÷ (U+00F7) lie between the Latin-1 capitals and small letters but have no case,
// and ß must not expand to "ss". ĸ has no capital and must not be folded onto the next code point,
// Ĺ.
TEST(FoldName, DifferentCharactersStayDifferent) {
    const struct {
        const char* a;
        const char* b;
    } pairs[] = {
        {"×", "÷"},  // 0xD7 and 0xF7 sit where a letter pair would
        {"ß", "ss"}, {"Play", "Pause"}, {"a b", "a\\b"}, {"ĸ", "Ĺ"}, {"", " "},
    };
    for (const auto& p : pairs)
        EXPECT_NE(FoldName(p.a), FoldName(p.b)) << p.a << " / " << p.b;
}

// Letters that are already small, ß, µ, other scripts, emoji and separators all come back byte for
// byte.
TEST(FoldName, LeavesFoldedTextAndOtherScriptsAlone) {
    for (const char* text : {"wakeonlan", "ß", "µ", "日本語", "😀", "1\\2 3"})
        EXPECT_EQ(FoldName(text), text);
}

// Leading, trailing and doubled backslashes are dropped, and a forward slash is no separator, so
// "Power/Timeouts" stays one segment.
TEST(KeyPath, StrayBackslashesAreIgnored) {
    const struct {
        const char* path;
        const char* normal;
        std::size_t segments;
    } cases[] = {
        {"Software\\Oskavel\\Zorva", "Software\\Oskavel\\Zorva", 3},
        {"\\Software\\\\Oskavel\\", "Software\\Oskavel", 2},
        {"Keys", "Keys", 1},
        {"", "", 0},
        {"\\\\", "", 0},
        {"Power/Timeouts", "Power/Timeouts", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeKeyPath(c.path), c.normal) << c.path;
        EXPECT_EQ(SplitKeyPath(c.path).size(), c.segments) << c.path;
    }
}

// Windows-1252 maps ö to 0xF6, ß to 0xDF and € to 0x80, and writes '?' for Ω, which it lacks.
// UTF-16LE puts the low byte first, so € (U+20AC) becomes AC 20, and it ends with two zero bytes.
TEST(SzData, EncodesTheTextWithItsTerminator) {
    const struct {
        TextEncoding encoding;
        std::u16string text;
        Bytes data;
    } cases[] = {
        {TextEncoding::Windows1252, u"Zorva", {'Z', 'o', 'r', 'v', 'a', 0}},
        {TextEncoding::Windows1252, u"Größe €", {'G', 'r', 0xF6, 0xDF, 'e', ' ', 0x80, 0}},
        {TextEncoding::Windows1252, u"Ω", {'?', 0}},
        {TextEncoding::Windows1252, u"", {0}},
        {TextEncoding::Utf16Le, u"Zü", {'Z', 0, 0xFC, 0, 0, 0}},
        {TextEncoding::Utf16Le, u"€Ω", {0xAC, 0x20, 0xA9, 0x03, 0, 0}},
        {TextEncoding::Utf16Le, u"", {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeSzData(c.encoding, c.text), c.data);
        // '?' cannot decode back to Ω, so that case checks the encoding only.
        if (c.text != u"Ω") {
            EXPECT_EQ(DecodeSzData(c.encoding, c.data), c.text);
        }
    }
}

// Decoding stops at the first zero unit and accepts data with no terminator. In UTF-16LE a lone
// last byte is read as the low byte of a unit whose high byte is zero.
TEST(SzData, DecodesUpToTheFirstNulAndWithoutTerminator) {
    const struct {
        TextEncoding encoding;
        Bytes data;
        std::u16string text;
    } cases[] = {
        {TextEncoding::Windows1252, {'a', 'b'}, u"ab"},
        {TextEncoding::Windows1252, {'a', 0, 'b', 0}, u"a"},
        {TextEncoding::Windows1252, {}, u""},
        {TextEncoding::Windows1252, {0xDC, 0x80}, u"Ü€"},
        {TextEncoding::Utf16Le, {'a', 0, 'b', 0}, u"ab"},
        {TextEncoding::Utf16Le, {'a', 0, 0, 0, 'b', 0}, u"a"},
        {TextEncoding::Utf16Le, {'a', 0, 'b'}, u"ab"},  // odd last byte, zero-padded
        {TextEncoding::Utf16Le, {'a'}, u"a"},
        {TextEncoding::Utf16Le, {}, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeSzData(c.encoding, c.data), c.text) << c.data.size();
}

TEST(MultiSzData, RoundTripsAndStopsAtTheFirstEmptyString) {
    const std::vector<std::u16string> strings{u"eins", u"zwei", u"drei"};
    for (auto encoding : {TextEncoding::Windows1252, TextEncoding::Utf16Le}) {
        const Bytes data = EncodeMultiSzData(encoding, strings);
        const std::size_t unit = encoding == TextEncoding::Utf16Le ? 2 : 1;
        // Three four-letter strings, each with its terminator, then one closing terminator: 3 × 5
        // + 1 = 16 units, doubled in UTF-16LE.
        EXPECT_EQ(data.size(), (5 + 5 + 5 + 1) * unit);
        EXPECT_EQ(DecodeMultiSzData(encoding, data), strings);
        EXPECT_EQ(EncodeMultiSzData(encoding, {}).size(), unit);
        EXPECT_TRUE(DecodeMultiSzData(encoding, EncodeMultiSzData(encoding, {})).empty());
    }
    // The empty string after "a" ends the list, so "b" is never reached.
    const Bytes gap{'a', 0, 0, 'b', 0, 0};
    EXPECT_EQ(DecodeMultiSzData(TextEncoding::Windows1252, gap), std::vector<std::u16string>{u"a"});
    // A last string without its terminator is still returned.
    const Bytes unterminated{'a', 0, 'b'};
    EXPECT_EQ(DecodeMultiSzData(TextEncoding::Windows1252, unterminated),
              (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(TextEncodingName, RoundTripsAndRejectsUnknownNames) {
    for (auto encoding : {TextEncoding::Windows1252, TextEncoding::Utf16Le}) {
        TextEncoding parsed{};
        ASSERT_TRUE(ParseTextEncodingName(TextEncodingName(encoding), parsed));
        EXPECT_EQ(parsed, encoding);
    }
    // A failed parse must leave the output as it was.
    TextEncoding untouched = TextEncoding::Utf16Le;
    EXPECT_FALSE(ParseTextEncodingName("utf-8", untouched));
    EXPECT_EQ(untouched, TextEncoding::Utf16Le);
}

}  // namespace
}  // namespace zorva
