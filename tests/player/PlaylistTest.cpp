/*
 * Tests for turning playlist sources into audio file paths, reading m3u lines and playlist text,
 * naming entries, and the WAV fixtures these tests rely on. Folders are walked recursively, and
 * lists resolve their lines against their own folder and can nest; anything that cannot be used
 * goes into `problems`, while the usable files are still returned. Each test builds its files in a
 * fresh `TempDir`, and `Under` maps the expected relative names into the same `dir.File` form that
 * the code under test returns. `MakeEntries` reads tags from each file, and a file it cannot read
 * still gets an entry titled from its name.
 */
#include "player/Playlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

using test::TempDir;
using test::WriteFile;

// Keeps the given order, so each expected list is compared element by element with the expanded
// result.
std::vector<std::string> Under(const TempDir& dir, const std::vector<std::string>& relative) {
    std::vector<std::string> paths;
    for (const auto& path : relative)
        paths.push_back(dir.File(path));
    return paths;
}

// Creates each parent folder first, so nested names such as `music/a/sub/x.ogg` can be written as
// empty files.
void Touch(const TempDir& dir, const std::vector<std::string>& relative) {
    for (const auto& path : relative) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
        WriteFile(dir.File(path), "");
    }
}

TEST(PlaylistSources, FolderGivesItsAudioFilesRecursivelyInPathOrder) {
    TempDir dir;
    // "a b" and "a-c" sort after the folder "a" although ' ' and '-' come
    // before '/' in the text.
    Touch(dir, {"music/b.mp3", "music/a/z.flac", "music/a/sub/x.ogg", "music/A.WAV",
                "music/cover.jpg", "music/notes.txt", "music/a/list.m3u", "music/c/d.opus",
                "music/a b/y.mp3", "music/a-c.mp3"});
    const ExpandedSources expanded = ExpandSources({dir.File("music")});
    // The expected order compares path components, not whole strings, so `a` and everything under
    // it come before `a b` and `a-c`. `A.WAV` comes first because uppercase sorts before
    // lowercase, and the extension still counts as audio. The `.m3u` inside the folder is not
    // expanded, and the image and text files are left out without any problem being reported.
    EXPECT_EQ(expanded.files,
              Under(dir, {"music/A.WAV", "music/a/sub/x.ogg", "music/a/z.flac", "music/a b/y.mp3",
                          "music/a-c.mp3", "music/b.mp3", "music/c/d.opus"}));
    EXPECT_TRUE(expanded.problems.empty());
}

TEST(PlaylistSources, ListsResolveRelativePathsNestAndReportWhatIsMissing) {
    TempDir dir;
    Touch(dir, {"music/one.mp3", "music/two.mp3", "other/three.flac", "music/sub/four.ogg"});
    WriteFile(dir.File("music/inner.m3u8"), "sub/four.ogg\n");
    // The list uses CRLF line endings, `#EXT` lines, a blank line, padded whitespace, a `../`
    // step, a nested `.m3u8` and a missing file, so one list exercises every line rule.
    WriteFile(dir.File("music/list.m3u"),
              "#EXTM3U\r\n"
              "#EXTINF:123,Someone - One\r\n"
              "one.mp3\r\n"
              "\r\n"
              "   two.mp3  \r\n"
              "../other/three.flac\r\n"
              "inner.m3u8\r\n"
              "gone.mp3\r\n");
    const ExpandedSources expanded = ExpandSources({dir.File("music/list.m3u")});
    // The nested list's file appears where `inner.m3u8` stood, after `three.flac`. The `../` step
    // is resolved against the list's folder.
    EXPECT_EQ(expanded.files, Under(dir, {"music/one.mp3", "music/two.mp3", "other/three.flac",
                                          "music/sub/four.ogg"}));
    // `gone.mp3` adds no file, only this single problem, which names it.
    ASSERT_EQ(expanded.problems.size(), 1u);
    EXPECT_NE(expanded.problems[0].find("gone.mp3"), std::string::npos);
}

TEST(PlaylistSources, ListThatNamesItselfEndsInsteadOfLoopingForever) {
    TempDir dir;
    Touch(dir, {"a.mp3"});
    // The list names itself on its second line, so expansion has to notice the repeat and stop.
    WriteFile(dir.File("loop.m3u"), "a.mp3\nloop.m3u\n");
    const ExpandedSources expanded = ExpandSources({dir.File("loop.m3u")});
    // The entry read before the self-reference is kept, and the repeat is reported rather than
    // expanded again.
    EXPECT_FALSE(expanded.files.empty());
    EXPECT_FALSE(expanded.problems.empty());
}

TEST(PlaylistSources, RelativeArgumentsAreTakenFromTheWorkingFolder) {
    TempDir dir;
    Touch(dir, {"song.mp3"});
    const auto previous = std::filesystem::current_path();
    // This changes the working folder for the whole process, so the `./` argument is resolved
    // against the temp folder.
    std::filesystem::current_path(dir.Path());
    const ExpandedSources expanded = ExpandSources({"./song.mp3"});
    // The folder is restored before checking, so later tests run from the folder they started in.
    std::filesystem::current_path(previous);
    // The `./` is gone in the result, which equals the `dir.File` form.
    EXPECT_EQ(expanded.files, Under(dir, {"song.mp3"}));
}

TEST(M3u, LinesBecomePaths) {
    struct Case {
        const char* line;
        const char* expected;  // nullptr: no entry
    };
    const Case cases[] = {
        {"song.mp3", "/base/song.mp3"},
        {"sub/../other.mp3", "/base/other.mp3"},
        {"/abs/song.mp3", "/abs/song.mp3"},
        {"# a comment", nullptr},
        {"#EXTINF:10,Title", nullptr},
        {"   ", nullptr},
        {"file:///music/Gr%C3%BC%C3%9Fe%20aus.mp3", "/music/Grüße aus.mp3"},
        {"file://localhost/music/a.mp3", "/music/a.mp3"},
        {"http://radio.example/stream", nullptr},
        {"Alben\\Zwei\\titel.mp3", "/base/Alben/Zwei/titel.mp3"},
        {"100%.mp3", "/base/100%.mp3"},
    };
    for (const Case& c : cases) {
        const auto paths = ParseM3u(c.line, "/base");
        if (!c.expected) {
            EXPECT_TRUE(paths.empty()) << c.line;
        } else {
            // This assert stops the test at the first case that does not give exactly one path, so
            // `paths[0]` is only read when it exists.
            ASSERT_EQ(paths.size(), 1u) << c.line;
            EXPECT_EQ(paths[0], c.expected) << c.line;
        }
    }
}

// With `false`, text that is valid UTF-8 is kept as it is, and any other text is read as
// windows-1252. With `true`, a leading byte-order mark is dropped.
TEST(M3u, TextIsDecodedByItsKind) {
    EXPECT_EQ(DecodePlaylistText("M\xFCller.mp3", false), "Müller.mp3") << "windows-1252 .m3u";
    EXPECT_EQ(DecodePlaylistText("Müller.mp3", false), "Müller.mp3") << "UTF-8 .m3u";
    EXPECT_EQ(DecodePlaylistText("\xEF\xBB\xBFMüller.mp3", true), "Müller.mp3") << "mark dropped";
    // An incomplete UTF-8 sequence is not valid, so it also takes the windows-1252 path instead of
    // being dropped.
    EXPECT_EQ(DecodePlaylistText("\xE2\x82", false), "\xC3\xA2\xE2\x80\x9A") << "cut UTF-8";
}

TEST(PlaylistFiles, KindsAreKnownByExtension) {
    EXPECT_TRUE(IsAudioFile("/x/a.MP3"));
    EXPECT_TRUE(IsAudioFile("b.flac"));
    EXPECT_FALSE(IsAudioFile("c.txt"));
    // The extension comes only from the last path component, and that component needs a stem: a
    // bare `mp3`, a `.mp3` with nothing before the dot, and a file inside a folder named `x.mp3`
    // all fail.
    EXPECT_FALSE(IsAudioFile("mp3"));
    EXPECT_FALSE(IsAudioFile("/x/.mp3"));
    EXPECT_FALSE(IsAudioFile("/x.mp3/a"));
    EXPECT_TRUE(IsPlaylistFile("list.M3U8"));
    EXPECT_FALSE(IsPlaylistFile("list.pls"));
}

TEST(PlaylistEntries, TitleIsArtistDashTitleOnlyWhenBothTagsExist) {
    struct Case {
        const char* title;
        const char* artist;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"Lied", "Band", "/m/01 file.mp3", "Band - Lied"},
        {"Lied", "", "/m/01 file.mp3", "01 file"},
        {"", "Band", "/m/01 file.mp3", "01 file"},
        {"", "", "/m/a.b.c.flac", "a.b.c"},
        {"", "", "/m/noextension", "noextension"},
        {"", "", "/m/.hidden", ".hidden"},
        // File names are bytes: shown as 8-bit tags are, UTF-8 when valid,
        // else windows-1252.
        {"", "", "/m/caf\xE9.wav", "café"},
        {"", "", "/m/caf\xC3\xA9.wav", "café"},
        {"", "", "/m/\x80uro.wav", "€uro"},
    };
    for (const Case& c : cases) {
        MediaInfo info;
        info.title = c.title;
        info.artist = c.artist;
        EXPECT_EQ(EntryTitle(info, c.path), c.expected) << c.path;
    }
}

TEST(PlaylistEntries, PathsAreShownByTheRuleOfEightBitTags) {
    // The literal is split so the hex escape ends before the `e`; joined, `e` would be read as
    // part of the escape.
    EXPECT_EQ(DisplayText("/m/caf\xE9/Gr\xFC\xDF"
                          "e.wav"),
              "/m/café/Grüße.wav");
    EXPECT_EQ(DisplayText("/m/Köln.wav"), "/m/Köln.wav");
    EXPECT_EQ(DisplayText(""), "");
}

TEST(PlaylistEntries, TagsAndPropertiesComeFromTheFiles) {
    TempDir dir;
    ASSERT_TRUE(zorva::WriteTaggedWav(dir.File("id3.wav"),
                                      {"Grüße", "Känguru", {}, zorva::WavTagKind::Id3v2},
                                      {1500, 22050, 2, 440}));
    ASSERT_TRUE(zorva::WriteTaggedWav(dir.File("info.wav"),
                                      {"Info Title", "Info Artist", {}, zorva::WavTagKind::Info},
                                      {1000, 8000, 1, 440}));
    ASSERT_TRUE(zorva::WriteWav(dir.File("plain.wav"), {2000, 8000, 1, 440}));
    WriteFile(dir.File("broken.mp3"), "this is no audio");

    // Entries keep the input order, one for each path, including the broken file.
    const auto entries =
        MakeEntries(Under(dir, {"id3.wav", "info.wav", "plain.wav", "broken.mp3"}));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, "Känguru - Grüße");
    EXPECT_EQ(entries[0].info.length, 1500ms);
    EXPECT_EQ(entries[0].info.sampleRateHz, 22050);
    EXPECT_EQ(entries[0].info.channels, 2);
    // The file is 16-bit: 22050 Hz × 2 channels × 16 bits = 705.6 kbit/s, which becomes 706.
    EXPECT_EQ(entries[0].info.bitrateKbps, 706);
    EXPECT_EQ(entries[1].title, "Info Artist - Info Title");
    EXPECT_EQ(entries[1].info.channels, 1);
    EXPECT_EQ(entries[2].title, "plain");
    EXPECT_EQ(entries[2].info.length, 2000ms);
    EXPECT_TRUE(entries[2].info.readable);
    // An unreadable file still gets an entry, titled from its name.
    EXPECT_FALSE(entries[3].info.readable);
    EXPECT_EQ(entries[3].title, "broken");
}

TEST(PlaylistEntries, MetadataFieldOfAReadableFileIsItsValueOrEmpty) {
    TempDir dir;
    ASSERT_TRUE(
        zorva::WriteTaggedWav(dir.File("t.wav"), {"Nur Titel", {}, {}, zorva::WavTagKind::Id3v2}));
    ASSERT_TRUE(zorva::WriteWav(dir.File("plain.wav")));
    struct Case {
        std::string path;
        const char* key;
        std::optional<std::string> expected;
    };
    // Keys match regardless of case. A readable file gives `""` for an absent `ARTIST` or `TITLE`
    // but `nullopt` for `GENRE`, and a missing file gives `nullopt`.
    const Case cases[] = {
        {dir.File("t.wav"), "TITLE", "Nur Titel"}, {dir.File("t.wav"), "title", "Nur Titel"},
        {dir.File("t.wav"), "ARTIST", ""},         {dir.File("t.wav"), "GENRE", std::nullopt},
        {dir.File("plain.wav"), "TITLE", ""},      {dir.File("missing.wav"), "TITLE", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadMetadataField(c.path, c.key), c.expected) << c.path << " " << c.key;
}

TEST(AudioFixtures, WavFilesCarryTheirFormatAndTagsOfEitherKind) {
    TempDir dir;
    ASSERT_TRUE(zorva::WriteWav(dir.File("plain.wav"), {500, 8000, 2, 440}));
    // 500 ms at 8000 Hz is 4000 frames × 2 channels × 2 bytes = 16000 bytes, plus the 44-byte
    // header. This shows that an untagged WAV carries no tag chunk.
    EXPECT_EQ(std::filesystem::file_size(dir.File("plain.wav")), 44u + 4000u * 2u * 2u);
    EXPECT_EQ(zorva::ReadTitle(dir.File("plain.wav")), "");
    // The same path is rewritten for each tag kind, and every kind, including both together, reads
    // back the same title and artist.
    for (const auto kind :
         {zorva::WavTagKind::Id3v2, zorva::WavTagKind::Info, zorva::WavTagKind::Both}) {
        const std::string path = dir.File("tagged.wav");
        ASSERT_TRUE(zorva::WriteTaggedWav(path, {"Grüße", "Ärzte", {}, kind}));
        EXPECT_EQ(zorva::ReadTitle(path), "Grüße");
        EXPECT_EQ(zorva::ReadArtist(path), "Ärzte");
    }
    EXPECT_FALSE(zorva::WriteWav(dir.File("x.wav"), {500, 8000, 3, 440})) << "mono or stereo only";
    // Tagging a file that does not exist fails instead of creating it.
    EXPECT_FALSE(zorva::TagWav(dir.File("missing.wav"), {"T", "A", {}, zorva::WavTagKind::Id3v2}));
}

}  // namespace
}  // namespace zorva
