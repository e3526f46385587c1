#pragma once
// The texts of the now-playing display, as pure functions. Any thread.

#include <QString>

#include <cstdint>

#include "client/core/ClientMessages.h"

namespace zorva {

inline constexpr int ARTIST_MAX_LENGTH = 30;
inline constexpr int TITLE_MAX_LENGTH = 60;

inline const QString TEXT_CONNECTING = QStringLiteral("Verbindung wird aufgebaut...");
inline const QString TEXT_NO_CONNECTION = QString::fromUtf8(MSG_NO_CONNECTION);
inline const QString TEXT_WAITING = QStringLiteral("Warte auf Daten...");
inline const QString TEXT_STATUS_ARTIST = QStringLiteral("Status");
inline const QString TEXT_NO_TITLE_LINE1 = QStringLiteral("Es sind z.Z. keine");
inline const QString TEXT_NO_TITLE_LINE2 = QStringLiteral("Titelinformationen verfügbar...");

// What the view shows besides artist and title.
struct NowPlayingNumbers {
    std::int32_t sampleRate = 0;
    std::int32_t bitrate = 0;
    std::int32_t channels = 0;
    std::int32_t trackLength = 0;
    std::int32_t position = 0;
    std::int32_t playState = 0;
    std::int32_t playlistLength = 0;
    std::int32_t playlistIndex = 0;
    std::int32_t repeat = 0;
    std::int32_t shuffle = 0;
};

// A text longer than `maxLength` becomes its first maxLength - 3 characters
// followed by "...".
QString ShortenText(const QString& text, int maxLength);

// "Stop", "Wiedergabe", "Pause", else "Unbekannt".
QString PlayStateText(std::int32_t playState);

// The two large lines: artist with a colon and the title, or the note that
// there is nothing to show when both are empty.
struct NowPlayingLines {
    QString first;
    QString second;
};
NowPlayingLines HeadLines(const QString& artist, const QString& title);

// The block below the title, beginning with its empty first line.
QString FormatInfoText(const NowPlayingNumbers& numbers);

}  // namespace zorva
