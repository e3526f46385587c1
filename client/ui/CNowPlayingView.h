#pragma once
// The now-playing display: artist and title in a large font, the information
// block below them, or a status message in their place. Painted through one
// off-screen buffer over the background bitmap. User-interface thread only.

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "client/ui/NowPlayingText.h"

namespace zorva {

// A font of `family` whose character cell (ascent + descent) is as tall as
// possible without exceeding `cellHeight` pixels.
QFont FontForCellHeight(const QString& family, int cellHeight, QFont::Weight weight);

class CNowPlayingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int TITLE_FONT_HEIGHT = 16;
    static constexpr int INFO_FONT_HEIGHT = 12;

    explicit CNowPlayingView(QWidget* parent = nullptr);

    void CreateResources();
    void SetStatus(const QString& fileName, const QString& artist, const QString& title,
                   std::int32_t sampleRate, std::int32_t bitrate, std::int32_t channels,
                   std::int32_t trackLength, std::int32_t position, std::int32_t playState,
                   std::int32_t playlistLength, std::int32_t playlistIndex, std::int32_t repeat,
                   std::int32_t shuffle);
    void ShowConnecting();
    void ShowNoConnection();
    void ShowWaiting();

    const QString& FileName() const { return fileName_; }
    const QString& Artist() const { return artist_; }
    const QString& Title() const { return title_; }
    const NowPlayingNumbers& Numbers() const { return numbers_; }
    const QFont& TitleFont() const { return titleFont_; }
    const QFont& InfoFont() const { return infoFont_; }

    // Draws the whole display into `painter` for a control of `size`.
    void Render(QPainter& painter, const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowStatusText(const QString& text);

    QString fileName_;
    QString artist_;
    QString title_;
    NowPlayingNumbers numbers_;
    QFont infoFont_;
    QFont titleFont_;
    QPixmap background_;  // bitmap 144, prepared once in the screen's format
    QPixmap buffer_;      // the off-screen picture of one paint
};

}  // namespace zorva
