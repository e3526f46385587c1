// Titles and artists as the tag formats carry them, 8-bit ones included.

#include "player/MediaInfo.h"

#include <gtest/gtest.h>

#include <functional>

#include "player/TagText.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using test::TempDir;

TEST(MediaInfoTitles, EveryTagFormatComesOutAsUtf8) {
    TempDir dir;
    // Each case writes one file with its writer, then expects the same UTF-8 title and artist from
    // ReadMediaInfo and from ReadMetadataField under the TITLE and ARTIST keys.
    struct Case {
        const char* what;
        std::string file;
        std::function<bool(const std::string&)> write;
        std::string title;
        std::string artist;
    };
    // The raw writers store the bytes as given, so the windows-1252 cases put 8-bit text into the
    // file and expect UTF-8 back.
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
             return zorva::WriteOggVorbis(path,
                                          {"Nachtstück", "Kühn", {}, zorva::WavTagKind::Id3v2});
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
         [](const std::string& path) {
             return zorva::WriteMp3WithRawId3v1(path, "Grüße", "Ärzte");
         },
         "Grüße", "Ärzte"},
        {"no tag at all", "plain.wav",
         [](const std::string& path) { return zorva::WriteWav(path); }, "", ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.file);
        // ASSERT ends the test at the first writer that fails, since the reads after it would have
        // no file.
        ASSERT_TRUE(c.write(path)) << c.what;
        const MediaInfo info = ReadMediaInfo(path);
        // readable holds even for the untagged file: no tag yields empty strings, not a failure.
        EXPECT_TRUE(info.readable) << c.what;
        EXPECT_EQ(info.title, c.title) << c.what;
        EXPECT_EQ(info.artist, c.artist) << c.what;
        EXPECT_EQ(ReadMetadataField(path, "TITLE"), c.title) << c.what;
        EXPECT_EQ(ReadMetadataField(path, "ARTIST"), c.artist) << c.what;
    }
}

TEST(MediaInfoTitles, EightBitTextIsUtf8WhenItIsValidElseWindows1252) {
    // The rule shown here: bytes that form strict UTF-8 are kept as they are; otherwise the whole
    // string is read as windows-1252, even when only its last byte breaks UTF-8.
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
        // Not UTF-8 by its strict rules, so windows-1252: an overlong '/'
        // and an encoded surrogate (which once came out as empty titles).
        {"a\xC0\xAF", "aÀ¯"},
        {"\xED\xA0\x80", "í\u00A0€"},
        {"\xF4\x90\x80\x80", "ô\u0090€€"},  // past U+10FFFF
    };
    // The input bytes go into the failure message, so a failing case names itself.
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(DecodeEightBitText(bytes), text) << bytes;
}

// ID3v1 keeps 30 bytes a field: a UTF-8 title that filled it may end inside
// its last character.
TEST(MediaInfoTitles, AFilledFieldCutInsideItsLastUtf8CharacterIsUtf8WithoutIt) {
    const std::string twentyEight(28, 'a');
    const std::string twentyNine(29, 'a');
    struct Case {
        const char* what;
        std::string field;  // as the tag holds it, NUL padding included
        std::string text;
    };
    // A field padded with NULs is never treated as cut, and text that is already invalid before
    // the end stays windows-1252 throughout; the other cases show which cut tails are dropped.
    const Case cases[] = {
        {"cut after the first of three bytes, UTF-8 before",
         "Gr\xC3\xBC\xC3\x9F" + std::string(23, 'e') + "\xE2", "Grüß" + std::string(23, 'e')},
        {"cut after two of three bytes", twentyEight + "\xE2\x82", twentyEight},
        {"cut after one of two, plain before: windows-1252 (Café, not Caf)", twentyNine + "\xE9",
         twentyNine + "é"},
        {"not filled: nothing was cut", std::string("Caf\xC3") + std::string(26, '\0'), "CafÃ"},
        {"whole UTF-8", "K\xC3\xB6ln" + std::string(25, '\0'), "Köln"},
        {"invalid before the end stays windows-1252", "\xE9t\xE9" + std::string(26, 'x') + "\xC3",
         "été" + std::string(26, 'x') + "Ã"},
    };
    for (const Case& c : cases) {
        // Every field must be exactly the 30-byte ID3v1 width, or the filled-field rule would not
        // apply.
        ASSERT_EQ(c.field.size(), 30u) << c.what;
        EXPECT_EQ(DecodeFieldText(c.field), c.text) << c.what;
    }

    // The same rule reached through the file reader: the tail of the cut character is dropped from
    // the title.
    TempDir dir;
    const std::string path = dir.File("cut.mp3");
    // "Größenwahn über Äcker" and more, cut by the field inside its "€".
    const std::string title =
        "Gr\xC3\xB6\xC3\x9F"
        "enwahn \xC3\xBC"
        "ber \xC3\x84"
        "cker 12\xE2\x82";
    // The title must fill the field exactly; one byte shorter and nothing would be cut.
    ASSERT_EQ(title.size(), 30u);
    ASSERT_TRUE(zorva::WriteMp3WithRawId3v1(path, title, "Band"));
    EXPECT_EQ(ReadMediaInfo(path).title, "Größenwahn über Äcker 12");
}

}  // namespace
}  // namespace zorva
