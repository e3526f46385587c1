/*
 * Checks the text forms zorvactl makes from a ClientStatus: compact JSON with the fields in a
 * fixed order and UTF-16 texts turned into escaped UTF-8, one "name: value" line per field, and a
 * one-line summary. It also checks the case-blind playlist search. Sample() supplies one fully set
 * status that the first three tests share.
 */
#include "tools/zorvactl/CtlFormat.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace zorva {
namespace {

ClientStatus Sample() {
    ClientStatus status;
    status.sampleRate = 44;
    status.bitrate = 192;
    status.channels = 2;
    status.trackLength = 245;
    status.position = 61;
    status.playlistLength = 12;
    status.playlistIndex = 3;
    status.playState = 1;
    status.shuffle = 1;
    status.repeat = 0;
    status.volume = 180;
    // The quotes in the title and the backslashes in fileName exercise JSON escaping, and é checks
    // the UTF-16 to UTF-8 conversion into the two bytes C3 A9.
    status.title = u"Caf\u00e9 \"del\" Mar";
    status.artist = u"Energy 52";
    status.fileName = u"C:\\Musik\\caf\u00e9.mp3";
    return status;
}

TEST(FormatStatusJson, KeysAreTheFieldNamesAndTextsAreEscapedUtf8) {
    EXPECT_EQ(FormatStatusJson(Sample()),
              "{\"sampleRate\":44,\"bitrate\":192,\"channels\":2,\"trackLength\":245,"
              "\"position\":61,\"playlistLength\":12,\"playlistIndex\":3,\"playState\":1,"
              "\"shuffle\":1,\"repeat\":0,\"volume\":180,"
              "\"title\":\"Caf\xc3\xa9 \\\"del\\\" Mar\",\"artist\":\"Energy 52\","
              "\"fileName\":\"C:\\\\Musik\\\\caf\xc3\xa9.mp3\"}");
}

TEST(JsonString, EscapesControlCharacters) {
    EXPECT_EQ(JsonString("a\nb\tc\x01"), "\"a\\nb\\tc\\u0001\"");
    EXPECT_EQ(JsonString(""), "\"\"");
}

TEST(FormatStatusLines, OneLinePerFieldWithTheStateNamed) {
    const std::string lines = FormatStatusLines(Sample());
    EXPECT_NE(lines.find("playState: 1 (playing)\n"), std::string::npos);
    EXPECT_NE(lines.find("title: Caf\xc3\xa9 \"del\" Mar\n"), std::string::npos);
    // Fourteen newlines, one for each field that Sample() sets, so the output holds no extra
    // lines.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 14);
    // rfind from position 0 matches only at the start, so sampleRate must be the first line.
    EXPECT_EQ(lines.rfind("sampleRate: 44\n", 0), 0u);
}

TEST(FormatStatusSummary, ShowsStateEntryTimesAndTitle) {
    // 61 seconds prints as 1:01 and 245 as 4:05, and the entry number is playlistIndex over
    // playlistLength.
    EXPECT_EQ(FormatStatusSummary(Sample()),
              "[playing] #3/12 1:01/4:05 Energy 52 - Caf\xc3\xa9 \"del\" Mar");
    ClientStatus bare;
    bare.playState = 3;
    bare.fileName = u"/music/a.wav";
    EXPECT_EQ(FormatStatusSummary(bare), "[paused] #0/0 0:00/0:00 /music/a.wav");
    bare.playState = 7;
    bare.trackLength = -1;
    // A state with no name prints as its number and a negative length as -:--. With no title or
    // artist, the file name stands in.
    EXPECT_EQ(FormatStatusSummary(bare), "[7] #0/0 0:00/-:-- /music/a.wav");
}

TEST(EntryMatches, IgnoresCase) {
    const struct {
        std::u16string entry;
        std::u16string search;
        bool matches;
    } cases[] = {
        {u"Rock Me", u"ROCK", true},
        {u"Hard rock live", u"ROCK", true},
        {u"Jazz", u"ROCK", false},
        {u"Jazz", u"", true},
        {u"M\u00fcller", u"M\u00dcLLER", true},
        {u"Rock", u"Rock Me", false},
    };
    // Matching is a substring test that ignores case, also for ü against Ü. An empty search
    // matches every entry, and a search longer than the entry never matches.
    for (const auto& c : cases) {
        EXPECT_EQ(EntryMatches(c.entry, c.search), c.matches)
            << std::string(c.entry.begin(), c.entry.end());
    }
}

}  // namespace
}  // namespace zorva
