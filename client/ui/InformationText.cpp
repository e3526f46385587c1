/*
 * Builds the information dialogs' texts. The file type comes from a table matched against the
 * lower-cased extension, with a fallback for unknown ones. The format and connection texts are
 * filled in one arg() pass each, the byte totals as single-precision kilobytes with two decimals.
 */
#include "client/ui/InformationText.h"

#include "common/DottedAddress.h"

namespace zorva {
namespace {

struct TypeName {
    const char* extension;
    const char* name;
};

// Compared in this order; the first match wins.
constexpr TypeName FILE_TYPE_NAMES[] = {
    {"mp3", "MPEG I Layer 3"},
    {"ogg", "Ogg/Vorbis Audio"},
    {"wav", "Wave/Audio"},
    {"avi", "Windows AVI"},
    {"mpg", "MPEG Film"},
    {"dat", "MPEG Film"},
    {"cda", "CD Digital Audio"},
    {"ogm", "Ogg Media File"},
    {"divx", "DivX Film"},
    {"wma", "Windows-Media-Crippleware"},
    {"wmv", "Windows-Media-Crippleware"},
    {"aac", "Apples Crippleware"},
};

// Bytes as the dialog shows them: a single-precision figure of kilobytes.
double Kilo(std::uint32_t bytes) {
    // Computed in float: 2048 bytes gives 2.0, and counts above 2^24 lose their last digits as a
    // float does.
    return static_cast<double>(static_cast<float>(bytes) * (1.0f / 1024.0f));
}

}  // namespace

QString GetFileTypeName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // -1 means no dot; 0 is a leading dot, so ".mp3" gives the empty text.
    if (dot <= 0) {
        return {};
    }
    // "Song.MP3" gives "mp3", which maps to "MPEG I Layer 3".
    const QString extension = fileName.mid(dot + 1).toLower();
    for (const TypeName& type : FILE_TYPE_NAMES) {
        if (extension == QLatin1String(type.extension)) {
            return QString::fromUtf8(type.name);
        }
    }
    // "a.flac" gives "flac-File"; a trailing dot, as in "a.", gives "-File".
    return extension + QStringLiteral("-File");
}

// One pass of arg(), so a '%' in the extension is not taken for a marker.
QString FileFormatText(const QString& typeName, std::int32_t sampleRate, std::int32_t bitrate,
                       std::int32_t channels) {
    return QStringLiteral("Dateityp: %1\nSamplerate: %2 kHz\nBitrate: %3 kbps\nKanäle: %4")
        .arg(typeName, QString::number(sampleRate), QString::number(bitrate),
             QString::number(channels));
}

QString ConnectionInfoText(const QString& playerVersionText, std::uint32_t peerAddressNetworkOrder,
                           std::uint32_t bytesReceived, std::uint32_t bytesSent) {
    // 1536 bytes are shown as "1.50"; asprintf always formats with a '.' as the decimal point.
    return QStringLiteral(
               "Zorva für Winamp\nVerbunden mit %1\nauf %2\nDaten empfangen %3 kBits\n"
               "Daten gesendet %4 kBits")
        .arg(playerVersionText,
             QString::fromStdString(FormatDottedAddress(peerAddressNetworkOrder)),
             QString::asprintf("%0.2f", Kilo(bytesReceived)),
             QString::asprintf("%0.2f", Kilo(bytesSent)));
}

}  // namespace zorva
