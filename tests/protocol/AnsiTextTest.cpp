#include "protocol/AnsiText.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(AnsiText, Windows1252RoundTrips) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    };
    const Case cases[] = {
        {"Plain ASCII", u"Plain ASCII"},
        {"M\xfc"
         "ller \xc4\xd6\xdc\xdf",
         u"Müller ÄÖÜß"},
        {"\x80 \x85 \x99", u"€ … ™"},
        {"\x81\x8d", u"\u0081\u008d"},  // unassigned bytes keep their code
        {"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToUtf16(c.ansi), c.wide);
        EXPECT_EQ(Utf16ToAnsi(c.wide), c.ansi);
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(c.ansi)), c.ansi);
    }
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf16ToAnsi(u"Пётр 日本 😀 ë"), "???? ?? ? \xeb");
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
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.name;
    }
    // The narrow conversion decodes the same way.
    EXPECT_EQ(Utf8ToAnsi("a\xc0\xaf" "b"), "a??b");
}

}  // namespace
}  // namespace zorva
