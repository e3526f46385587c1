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

}  // namespace
}  // namespace zorva
