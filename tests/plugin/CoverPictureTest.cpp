// The web remote's cover picture: from the tags, from the folder, or the
// neutral one; scaled to fit 600 pixels; kept by path and modification time.

#include "plugin/CoverPicture.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>

#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva::test {
namespace {

// Makes a one-colour image in the given Qt format, so tests can tell pictures apart by size and by
// colour.
std::string Encoded(int width, int height, const char* format, QColor colour = Qt::red) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// Gives a null QImage when Qt cannot read the bytes as a picture.
QImage Decoded(const std::string& bytes) {
    return QImage::fromData(QByteArray::fromStdString(bytes));
}

// Adds a front-cover frame to the WAV's ID3v2 tag and saves the file; the mime type is image/png
// whatever the bytes hold. A failed save ends only this helper, so callers go on running.
void EmbedPicture(const std::string& wav, const std::string& picture) {
    TagLib::RIFF::WAV::File file(wav.c_str());
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(TagLib::ByteVector(picture.data(), static_cast<unsigned>(picture.size())));
    file.ID3v2Tag()->addFrame(frame);
    ASSERT_TRUE(file.save());
}

// Each test gets its own temporary folder, so covers placed beside one test's songs are not seen
// by the others, and one CoverCache shared across the test's calls.
class CoverPictureTest : public ::testing::Test {
protected:
    // Writes a sample WAV under the given name in the folder. A failed write is reported, but the
    // path is still returned.
    std::string Song(const std::string& name) {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteWav(path));
        return path;
    }
    TempDir dir;
    CoverCache covers;
};

// 1200 by 900 scaled to fit 600 keeps the 4:3 shape and gives 600 by 450, and the scaled PNG comes
// back as JPEG. The folder's blue cover.jpg sits there to show that the tag wins.
TEST_F(CoverPictureTest, ThePictureInTheTagsComesFirstScaledToFit) {
    const std::string song = Song("eins.wav");
    EmbedPicture(song, Encoded(1200, 900, "PNG"));
    WriteFile(dir.File("cover.jpg"), Encoded(100, 100, "JPEG", Qt::blue));
    const WebReply reply = covers.For(song);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "image/jpeg");
    const QImage image = Decoded(reply.body);
    EXPECT_EQ(image.size(), QSize(600, 450));
    EXPECT_GT(qRed(image.pixel(300, 200)), 200);  // the embedded red, not the folder's blue
}

// Folder.JPG is matched despite its case. The second check needs a fresh cache because the first
// one still holds the result for the unchanged song.
TEST_F(CoverPictureTest, ThenCoverOrFolderJpgBesideTheFileWhateverTheirCase) {
    const std::string song = Song("zwei.wav");
    WriteFile(dir.File("Folder.JPG"), Encoded(120, 80, "JPEG", Qt::green));
    const WebReply fromFolder = covers.For(song);
    EXPECT_EQ(fromFolder.contentType, "image/jpeg");
    EXPECT_EQ(Decoded(fromFolder.body).size(), QSize(120, 80));  // small enough: kept as it is

    CoverCache fresh;
    WriteFile(dir.File("cover.jpg"), Encoded(90, 90, "JPEG", Qt::blue));
    EXPECT_EQ(Decoded(fresh.For(song).body).size(), QSize(90, 90));  // cover.jpg before folder.jpg
}

// Covers a song without any picture, a path with no file, and an empty path. A cover.jpg that
// cannot be decoded also falls back to the SVG; a new cache and a new song make sure nothing
// cached answers instead.
TEST_F(CoverPictureTest, ElseTheNeutralPicture) {
    for (const std::string& file : {Song("drei.wav"), dir.File("fehlt.wav"), std::string()}) {
        const WebReply reply = covers.For(file);
        EXPECT_EQ(reply.status, 200) << file;
        EXPECT_EQ(reply.contentType, "image/svg+xml") << file;
        EXPECT_EQ(reply.body.rfind("<svg", 0), 0u) << file;
    }
    WriteFile(dir.File("cover.jpg"), "not a picture");
    EXPECT_EQ(CoverCache().For(Song("vier.wav")).contentType, "image/svg+xml");
}

// The song's time is moved 5 seconds ahead so the cache sees a different modification time. The
// embedded 70 by 70 PNG, within 600, then comes back in its own format.
TEST_F(CoverPictureTest, AChangedFileIsReadAgain) {
    const std::string song = Song("fuenf.wav");
    WriteFile(dir.File("cover.jpg"), Encoded(50, 50, "JPEG"));
    EXPECT_EQ(Decoded(covers.For(song).body).size(), QSize(50, 50));
    EmbedPicture(song, Encoded(70, 70, "PNG"));
    std::filesystem::last_write_time(
        song, std::filesystem::last_write_time(song) + std::chrono::seconds(5));
    const WebReply again = covers.For(song);
    EXPECT_EQ(again.contentType, "image/png");
    EXPECT_EQ(Decoded(again.body).size(), QSize(70, 70));
}

// The player names its entries in windows-1252, where "★" and "ǅ" become
// '?': the file is found again by its windows-1252 form.
TEST_F(CoverPictureTest, AFileIsFoundByTheNameThePlayerGivesIt) {
    // Each name below holds a character that windows-1252 turns into '?'. "Wer? Wie?" has real
    // question marks, and the two Zwilling files share one windows-1252 form, so neither can be
    // chosen.
    std::filesystem::create_directory(dir.File("Bänd ★"));
    const std::string lost = Song("Bänd ★/Lied ǅ.wav");
    const std::string folderLost = Song("Bänd ★/Ganz normal.wav");
    const std::string umlaut = Song("Käse.wav");
    const std::string literal = Song("Wer? Wie?.wav");
    Song("Zwilling Ǆ.wav");
    Song("Zwilling ǅ.wav");
    struct Case {
        const char* what;
        std::string ansiName;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"lost in folder and file", Utf8ToAnsi(lost), lost},
        {"lost in the folder", Utf8ToAnsi(folderLost), folderLost},
        {"nothing lost", Utf8ToAnsi(umlaut), umlaut},
        {"question marks of its own", Utf8ToAnsi(literal), literal},
        {"two files come to one name", Utf8ToAnsi(dir.File("Zwilling ǅ.wav")), std::nullopt},
        {"no such file", Utf8ToAnsi(dir.File("Bänd ★/Fehlt ǅ.wav")), std::nullopt},
        {"no such folder", Utf8ToAnsi(dir.File("Fehlt ★/Lied ǅ.wav")), std::nullopt},
        {"no name", "", std::nullopt},
    };
    // Makes sure the conversion really produces a '?', since without one the lost cases would
    // prove nothing.
    ASSERT_NE(Utf8ToAnsi(lost).find('?'), std::string::npos);
    for (const Case& c : cases) {
        const auto found = FindFileByAnsiName(c.ansiName);
        EXPECT_EQ(found ? std::optional(found->string()) : std::nullopt, c.found) << c.what;
    }
}

// An empty string and bytes that start like a GIF header but hold no image both give no picture.
TEST(FittedPicture, BytesThatAreNoPictureHaveNone) {
    EXPECT_FALSE(FittedPicture(""));
    EXPECT_FALSE(FittedPicture("GIF89a but not really"));
}

}  // namespace
}  // namespace zorva::test
