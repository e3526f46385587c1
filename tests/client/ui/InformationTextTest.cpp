// The texts of the file and connection information dialogs.

#include "client/ui/InformationText.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace zorva {
namespace {

// The type comes from the text after the last dot, matched without regard to case, so "Song.MP3"
// and "x.tar.MP3" both give MPEG. An unlisted extension becomes that text plus "-File", even when
// the text holds a backslash or is empty. A name with no dot, or with only a leading dot, gives an
// empty string.
TEST(GetFileTypeName, ByTheLowerCasedExtensionAfterTheLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Music\\Song.MP3", "MPEG I Layer 3"},
        {"a.ogg", "Ogg/Vorbis Audio"},
        {"a.wav", "Wave/Audio"},
        {"a.avi", "Windows AVI"},
        {"a.mpg", "MPEG Film"},
        {"a.DAT", "MPEG Film"},
        {"a.cda", "CD Digital Audio"},
        {"a.ogm", "Ogg Media File"},
        {"a.DivX", "DivX Film"},
        {"a.wma", "Windows-Media-Crippleware"},
        {"a.wmv", "Windows-Media-Crippleware"},
        {"a.aac", "Apples Crippleware"},
        {"track.flac", "flac-File"},
        {"x.tar.MP3", "MPEG I Layer 3"},
        {"music.old\\track", "old\\track-File"},
        {"ends with a dot.", "-File"},
        {"README", ""},
        {".hidden", ""},
        {"", ""},
    };
    for (const auto& [file, type] : cases) {
        EXPECT_EQ(GetFileTypeName(QString::fromUtf8(file)), QString::fromUtf8(type)) << file;
    }
}

TEST(FileFormatText, FourLinesWithTheValuesAsReceived) {
    // Values are placed into the four lines as given, without any check, so 0 kHz and -1 kbps
    // appear unchanged.
    EXPECT_EQ(FileFormatText("MPEG I Layer 3", 44, 192, 2),
              "Dateityp: MPEG I Layer 3\nSamplerate: 44 kHz\nBitrate: 192 kbps\nKanäle: 2");
    // A '%' in a type text is not taken for a marker.
    EXPECT_EQ(FileFormatText("%2-File", 0, -1, 1),
              "Dateityp: %2-File\nSamplerate: 0 kHz\nBitrate: -1 kbps\nKanäle: 1");
}

TEST(ConnectionInfoText, KilobytesWithTwoDecimalsAndTheDottedPeer) {
    // Byte counts are divided by 1024 and printed with two decimals: 2048 gives 2.00, 1000 gives
    // 0.98, and 0xFFFFFFFF rounds up to 4194304.00.
    EXPECT_EQ(ConnectionInfoText("Winamp 5.12", ::inet_addr("10.0.0.7"), 2048, 1000),
              "Zorva für Winamp\nVerbunden mit Winamp 5.12\nauf 10.0.0.7\nDaten empfangen 2.00 "
              "kBits\nDaten gesendet 0.98 kBits");
    // An address that could not be read leaves the line empty.
    EXPECT_EQ(ConnectionInfoText("", 0, 0, 0xFFFFFFFFu),
              "Zorva für Winamp\nVerbunden mit \nauf \nDaten empfangen 0.00 kBits\nDaten "
              "gesendet 4194304.00 kBits");
}

}  // namespace
}  // namespace zorva
