/*
 * Checks the narrow text conversions against literal expectations: Windows-1252 bytes to and from
 * UTF-16 and UTF-8, UTF-8 to and from UTF-16, and the case lowering of LowerAnsi and FoldCase.
 * Each test walks a table of inputs and expected outputs, so a case can be added without touching
 * the loops.
 */
#include "protocol/AnsiText.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(AnsiText, Windows1252RoundTrips) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    };
    // The euro, ellipsis and trade mark bytes lie in 0x80–0x9F, where Windows-1252 departs from
    // Latin-1, and the empty pair checks that nothing is added or lost on empty input.
    const Case cases[] = {
        {"Plain ASCII", u"Plain ASCII"},
        {"M\xfc"
         "ller \xc4\xd6\xdc\xdf",
         u"Müller ÄÖÜß"},
        {"\x80 \x85 \x99", u"€ … ™"},
        {"\x81\x8d", u"\u0081\u008d"},  // unassigned bytes keep their code
        {"", u""},
    };
    // Each case is checked three ways, bytes to UTF-16, UTF-16 back to bytes and a trip through
    // UTF-8, so both directions and both wide forms must agree.
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToUtf16(c.ansi), c.wide);
        EXPECT_EQ(Utf16ToAnsi(c.wide), c.ansi);
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(c.ansi)), c.ansi);
    }
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Each character outside the code page becomes one '?', even the emoji that takes two UTF-16
    // units, while ë still maps to its single byte 0xEB.
    EXPECT_EQ(Utf16ToAnsi(u"Пётр 日本 😀 ë"), "???? ?? ? \xeb");
    // The UTF-8 path uses the same table: the two-byte é becomes 0xE9 and the three-byte euro sign
    // becomes 0x80.
    EXPECT_EQ(Utf8ToAnsi("caf\xc3\xa9 \xe2\x82\xac"), "caf\xe9 \x80");
}

TEST(AnsiText, Utf8AndUtf16ConvertBothWays) {
    EXPECT_EQ(Utf16ToUtf8(u"Grüße 😀"),
              "Gr\xc3\xbc\xc3\x9f"
              "e \xf0\x9f\x98\x80");
    EXPECT_EQ(Utf8ToUtf16("Gr\xc3\xbc\xc3\x9f"
                          "e \xf0\x9f\x98\x80"),
              u"Grüße 😀");
}

TEST(AnsiText, MalformedUtf8BecomesReplacementCharacters) {
    // A byte that can never start a sequence and a lead byte cut off at the end each give one
    // U+FFFD, and the ASCII between them survives.
    EXPECT_EQ(Utf8ToUtf16("a\xff"
                          "b\xc3"),
              u"a\uFFFDb\uFFFD");
}

// Forms that only a hostile sender writes: each decodes to replacement
// characters, never to the character it smuggles (an overlong "/" or NUL)
// nor to a lone surrogate that would pair up with its neighbour in UTF-16.
TEST(AnsiText, OverlongSurrogateAndOutOfRangeUtf8AreRejected) {
    const struct {
        const char* name;
        std::string_view utf8;
        std::u16string expected;
    } cases[] = {
        {"overlong slash, 2 bytes", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"overlong NUL, 2 bytes", std::string_view("\xc0\x80", 2), u"\uFFFD\uFFFD"},
        {"overlong slash, 3 bytes", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong euro, 4 bytes", "\xf0\x82\x82\xac", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"high surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate pair as two", "\xed\xa0\xbd\xed\xb8\x80",
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"smallest of each length", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80",
         u"\u0080\u0800\U00010000"},
        {"largest of each length", "\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf",
         u"\u07FF\uFFFF\U0010FFFF"},
        {"around the surrogates", "\xed\x9f\xbf\xee\x80\x80", u"\uD7FF\uE000"},
    };
    // In every rejected case the count of U+FFFD equals the byte count, so each byte of a bad
    // sequence is replaced on its own; the last three cases are the valid boundaries and must
    // decode unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.name;
    }
    // The narrow conversion decodes the same way.
    EXPECT_EQ(Utf8ToAnsi("a\xc0\xaf"
                         "b"),
              "a??b");
}

TEST(LowerAnsi, LowersAsciiAndWindows1252Capitals) {
    EXPECT_EQ(LowerAnsi("My-PocketPC.LAN"), "my-pocketpc.lan");
    // Latin-1 capitals move up by 0x20 to their small letters.
    EXPECT_EQ(LowerAnsi("\xC4\xD6\xDC\xC0\xDE"), "\xE4\xF6\xFC\xE0\xFE");  // Ä Ö Ü À Þ
    // The three capitals at 0x8A, 0x8C and 0x8E move up by 0x10, and Ÿ at 0x9F goes to 0xFF.
    EXPECT_EQ(LowerAnsi("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");          // Š Œ Ž Ÿ
    // The multiplication sign sits among the capitals but is no letter, and ß and ä are already
    // small.
    EXPECT_EQ(LowerAnsi("\xD7\xDF\xE4 1.2"), "\xD7\xDF\xE4 1.2");          // × ß ä unchanged
}

// Every byte of the code page: only the capitals move, each to its own
// small letter, and nothing leaves the code page as '?'.
TEST(LowerAnsi, ChangesNoByteButTheCapitals) {
    const auto capital = [](unsigned byte) {
        return (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) ||
               byte == 0x8A || byte == 0x8C || byte == 0x8E || byte == 0x9F;
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        // The chain restates the rule as numbers: 'Q' becomes 'q', 0x8A becomes 0x9A, 0xC4 becomes
        // 0xE4, and 0x9F jumps to 0xFF.
        const unsigned expected = !capital(byte) ? byte
                                  : byte == 0x9F ? 0xFF
                                  : byte < 0x80  ? byte + 0x20
                                  : byte < 0xA0  ? byte + 0x10
                                                 : byte + 0x20;
        EXPECT_EQ(static_cast<unsigned char>(LowerAnsi(text)[0]), expected) << "byte " << byte;
    }
}

TEST(FoldCase, LowersEachCapitalOfItsScriptsAndNothingElse) {
    // The table samples Latin-1, Latin Extended-A, Greek and Cyrillic; İ, ı, ĸ, ŉ and ſ, the final
    // ς, the unassigned U+03A2, €, ƒ and Ǆ must all come back unchanged.
    const struct {
        char16_t unit;
        char16_t folded;
    } cases[] = {
        {u'A', u'a'}, {u'Z', u'z'}, {u'a', u'a'}, {u'@', u'@'}, {u'[', u'['},         {u'À', u'à'},
        {u'Þ', u'þ'}, {u'×', u'×'}, {u'ß', u'ß'}, {u'Ÿ', u'ÿ'}, {u'Ā', u'ā'},         {u'ā', u'ā'},
        {u'Ķ', u'ķ'}, {u'İ', u'İ'}, {u'ı', u'ı'}, {u'ĸ', u'ĸ'}, {u'Ĺ', u'ĺ'},         {u'Ň', u'ň'},
        {u'ŉ', u'ŉ'}, {u'Ŋ', u'ŋ'}, {u'Š', u'š'}, {u'Œ', u'œ'}, {u'Ŷ', u'ŷ'},         {u'Ź', u'ź'},
        {u'Ž', u'ž'}, {u'ſ', u'ſ'}, {u'Α', u'α'}, {u'Ω', u'ω'}, {u'\x3A2', u'\x3A2'}, {u'Ά', u'ά'},
        {u'Έ', u'έ'}, {u'Ί', u'ί'}, {u'Ό', u'ό'}, {u'Ύ', u'ύ'}, {u'Ώ', u'ώ'},         {u'ς', u'ς'},
        {u'А', u'а'}, {u'Я', u'я'}, {u'Ѐ', u'ѐ'}, {u'Џ', u'џ'}, {u'€', u'€'},         {u'ƒ', u'ƒ'},
        {u'Ǆ', u'Ǆ'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoldCase(c.unit), c.folded) << "U+" << std::hex << static_cast<int>(c.unit);
    }
}

}  // namespace
}  // namespace zorva
