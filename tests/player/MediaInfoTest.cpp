// Titles and artists as the tag formats carry them, 8-bit ones included.

#include "player/MediaInfo.h"

#include <gtest/gtest.h>

#include <functional>

#include "player/TagText.h"
#include "tools/sample-audio/SampleAudio.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using test::TempDir;

TEST(MediaInfoTitles, EveryTagFormatComesOutAsUtf8) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string file;
        std::function<bool(const std::string&)> write;
        std::string title;
        std::string artist;
    };
    const Case cases[] = {
        {"RIFF INFO in UTF-8", "info-utf8.wav",
         [](const std::string& path) {
             return zorva::WriteWavWithRawInfo(path, {{"INAM", "Grüße"}, {"IART", "Ärzte"}});
         },
         "Grüße", "Ärzte"},
        {"RIFF INFO in windows-1252", "info-1252.wav",
         [](const std::string& path) {
             return zorva::WriteWavWithRawInfo(
                 path, {{"INAM", "Caf\xE9 \x80uro"}, {"IART", "\xDCmlaut \xD8rchestra"}});
         },
         "Café €uro", "Ümlaut Ørchestra"},
        {"ID3v2", "id3v2.wav",
         [](const std::string& path) {
             return zorva::WriteTaggedWav(path, {"Straße", "Ωmega", {}, zorva::WavTagKind::Id3v2});
         },
         "Straße", "Ωmega"},
        {"Vorbis comments", "vorbis.ogg",
         [](const std::string& path) {
             return zorva::WriteOggVorbis(path, {"Nachtstück", "Kühn", {}, zorva::WavTagKind::Id3v2});
         },
         "Nachtstück", "Kühn"},
        {"ID3v1 in windows-1252", "id3v1-1252.mp3",
         [](const std::string& path) {
             return zorva::WriteMp3WithRawId3v1(path,
                                               "\x84Zitat\x93 \x96 Stra\xDF"
                                               "e",
                                               "M\xFCller");
         },
         "„Zitat“ – Straße", "Müller"},
        {"ID3v1 in UTF-8", "id3v1-utf8.mp3",
         [](const std::string& path) { return zorva::WriteMp3WithRawId3v1(path, "Grüße", "Ärzte"); },
         "Grüße", "Ärzte"},
        {"no tag at all", "plain.wav", [](const std::string& path) { return zorva::WriteWav(path); },
         "", ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.file);
        ASSERT_TRUE(c.write(path)) << c.what;
        const MediaInfo info = ReadMediaInfo(path);
        EXPECT_TRUE(info.readable) << c.what;
        EXPECT_EQ(info.title, c.title) << c.what;
        EXPECT_EQ(info.artist, c.artist) << c.what;
        EXPECT_EQ(ReadMetadataField(path, "TITLE"), c.title) << c.what;
        EXPECT_EQ(ReadMetadataField(path, "ARTIST"), c.artist) << c.what;
    }
}

TEST(MediaInfoTitles, EightBitTextIsUtf8WhenItIsValidElseWindows1252) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Grüße", "Grüße"},
        {"Gr\xFC\xDF"
         "e",
         "Grüße"},
        {"\x80 \x9C", "€ œ"},
        {"\xC3", "Ã"},            // a cut-off UTF-8 sequence
        {"\xC3\xA4\xE4", "Ã¤ä"},  // valid, then not
        {"", ""},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(DecodeEightBitText(bytes), text) << bytes;
}

}  // namespace
}  // namespace zorva
