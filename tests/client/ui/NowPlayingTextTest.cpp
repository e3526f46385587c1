/*
 * Tests the pure text functions of the now-playing view. These cover shortening of artist and
 * title, the two head lines, and the multi-line info block built from a status's numbers. Expected
 * strings are compared whole, or by a contained part for single field rules.
 */
#include "client/ui/NowPlayingText.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(NowPlayingText, ShortensOnlyBeyondTheLimit) {
    const QString thirty(30, QLatin1Char('a'));
    const QString sixty(60, QLatin1Char('t'));
    struct Case {
        QString text;
        int limit;
        QString expected;
    } cases[] = {
        {thirty, ARTIST_MAX_LENGTH, thirty},
        {thirty + QLatin1Char('b'), ARTIST_MAX_LENGTH, QString(27, QLatin1Char('a')) + "..."},
        {sixty, TITLE_MAX_LENGTH, sixty},
        {sixty + QLatin1Char('x'), TITLE_MAX_LENGTH, QString(57, QLatin1Char('t')) + "..."},
        {QString(), ARTIST_MAX_LENGTH, QString()},
        // Counted in characters, not in bytes: umlauts do not shorten early.
        {QString(30, QChar(u'ü')), ARTIST_MAX_LENGTH, QString(30, QChar(u'ü'))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenText(c.text, c.limit), c.expected) << c.text.toStdString();
    }
}

TEST(NowPlayingText, HeadLinesShowTheNoteOnlyWhenBothTextsAreEmpty) {
    struct Case {
        QString artist, title, first, second;
    } cases[] = {
        {"", "", "Es sind z.Z. keine", "Titelinformationen verfügbar..."},
        {"Band", "", "Band:", ""},
        {"", "Song", ":", "Song"},
        {"Status", "Warte auf Daten...", "Status:", "Warte auf Daten..."},
    };
    for (const Case& c : cases) {
        const NowPlayingLines lines = HeadLines(c.artist, c.title);
        EXPECT_EQ(lines.first, c.first);
        EXPECT_EQ(lines.second, c.second);
    }
}

TEST(NowPlayingText, AllZeroGivesTheEmptyBlock) {
    // Zero channels reads as Stereo, and play state 0 as Stop.
    EXPECT_EQ(FormatInfoText({}),
              "\n[00:00/00:00]\n0 kbps @ 0 kHz (Stereo)\n\nDatei 0 von 0 - Stop\n"
              "Shuffle: aus   <>   Wiederhlg: aus");
}

TEST(NowPlayingText, FormatsTimesRatesPositionStateAndFlags) {
    NowPlayingNumbers n;
    n.position = 3725;
    n.trackLength = 245;
    n.bitrate = 192;
    n.sampleRate = 44;
    n.channels = 1;
    n.playlistLength = 10;
    n.playlistIndex = 4;
    n.playState = 1;
    n.shuffle = 1;
    n.repeat = 0;
    // Position 3725 s is 62 minutes and 5 s, so minutes are not capped at 59. Index 4 shows as
    // Datei 5, counted from one, and one channel reads as Mono.
    EXPECT_EQ(FormatInfoText(n),
              "\n[62:05/04:05]\n192 kbps @ 44 kHz (Mono)\n\nDatei 5 von 10 - Wiedergabe\n"
              "Shuffle: an   <>   Wiederhlg: aus");
}

TEST(NowPlayingText, FieldRulesOfTheBlock) {
    struct Case {
        const char* what;
        NowPlayingNumbers numbers;
        const char* expectedPart;
    };
    // Starts each case from all-zero numbers and changes a single field.
    auto with = [](auto change) {
        NowPlayingNumbers n;
        change(n);
        return n;
    };
    // Every channel count above one reads as Stereo, and any nonzero repeat as an. A length of -1
    // is taken as 4294967295 s, which is 71582788 minutes and 15 s.
    const Case cases[] = {
        {"stereo for 2", with([](auto& n) { n.channels = 2; }), "(Stereo)"},
        {"stereo for 6", with([](auto& n) { n.channels = 6; }), "(Stereo)"},
        {"paused", with([](auto& n) { n.playState = 3; }), "- Pause\n"},
        {"state 2", with([](auto& n) { n.playState = 2; }), "- Unbekannt\n"},
        {"state -1", with([](auto& n) { n.playState = -1; }), "- Unbekannt\n"},
        {"no playlist, any index", with([](auto& n) { n.playlistIndex = 7; }), "Datei 0 von 0"},
        {"repeat on", with([](auto& n) { n.repeat = 5; }), "Wiederhlg: an"},
        {"negative length as unsigned", with([](auto& n) { n.trackLength = -1; }), "/71582788:15]"},
        {"negative rate as unsigned", with([](auto& n) { n.bitrate = -1; }), "\n4294967295 kbps"},
    };
    for (const Case& c : cases) {
        // The full text is streamed on failure to show what was actually produced.
        EXPECT_TRUE(FormatInfoText(c.numbers).contains(QString::fromUtf8(c.expectedPart)))
            << c.what << ": " << FormatInfoText(c.numbers).toStdString();
    }
}

}  // namespace
}  // namespace zorva
