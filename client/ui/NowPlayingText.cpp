/*
 * Turns the player's status values into the German texts of the now-playing view. The functions
 * return a shortened text, a play-state name, the two headline lines and the multi-line info
 * block; they keep no state.
 */
#include "client/ui/NowPlayingText.h"

namespace zorva {

QString ShortenText(const QString& text, int maxLength) {
    // A text exactly maxLength long stays as it is. With maxLength 30, a 35-character text becomes
    // 27 characters plus "...", which is 30 in all.
    if (text.size() <= maxLength) {
        return text;
    }
    return text.left(maxLength - 3) + QStringLiteral("...");
}

QString PlayStateText(std::int32_t playState) {
    switch (playState) {
        // Only 0, 1 and 3 have names; every other value, 2 included, gives "Unbekannt".
        case 0:
            return QStringLiteral("Stop");
        case 1:
            return QStringLiteral("Wiedergabe");
        case 3:
            return QStringLiteral("Pause");
        default:
            return QStringLiteral("Unbekannt");
    }
}

NowPlayingLines HeadLines(const QString& artist, const QString& title) {
    // The note appears only when both are empty. With only the artist empty, the first line is
    // just ":".
    if (artist.isEmpty() && title.isEmpty()) {
        return {TEXT_NO_TITLE_LINE1, TEXT_NO_TITLE_LINE2};
    }
    return {artist + QLatin1Char(':'), title};
}

QString FormatInfoText(const NowPlayingNumbers& n) {
    // Times are split as unsigned 32-bit numbers, so a negative value shows as
    // a large one rather than with minus signs.
    const auto position = static_cast<std::uint32_t>(n.position);
    // Minutes are not folded into hours: 125 shows as 02:05, and 3725 as 62:05.
    const auto length = static_cast<std::uint32_t>(n.trackLength);
    // An empty playlist shows "Datei 0 von 0". Index 4 of 10 shows "Datei 5 von 10", because the
    // index counts from 0.
    const bool hasPlaylist = n.playlistLength != 0;
    const std::uint32_t fileNumber =
        hasPlaylist ? static_cast<std::uint32_t>(n.playlistIndex) + 1 : 0;
    const std::uint32_t fileCount = hasPlaylist ? static_cast<std::uint32_t>(n.playlistLength) : 0;
    // The bitrate and sample rate are printed as received. Channel count 1 is "Mono"; any other
    // count is "Stereo".
    return QString::asprintf("\n[%02d:%02d/%02d:%02d]\n%u kbps @ %u kHz (%s)\n\nDatei %u von %u - ",
                             static_cast<int>(position / 60), static_cast<int>(position % 60),
                             static_cast<int>(length / 60), static_cast<int>(length % 60),
                             static_cast<std::uint32_t>(n.bitrate),
                             static_cast<std::uint32_t>(n.sampleRate),
                             n.channels == 1 ? "Mono" : "Stereo", fileNumber, fileCount) +
           PlayStateText(n.playState) +
           QStringLiteral("\nShuffle: %1   <>   Wiederhlg: %2")
               .arg(n.shuffle != 0 ? QStringLiteral("an") : QStringLiteral("aus"),
                    n.repeat != 0 ? QStringLiteral("an") : QStringLiteral("aus"));
}

}  // namespace zorva
