/*
 * Draws the now-playing panel. SetStatus and the three Show calls only store texts and numbers and
 * ask for a repaint. paintEvent then has Render draw the whole picture into an off-screen pixmap
 * and copies it to the widget. Render paints a black fill, an accent frame, the optional
 * background bitmap, two head lines in the title font and the information text. CreateResources
 * loads the fonts and the bitmap that Render uses.
 */
#include "client/ui/CNowPlayingView.h"

#include <QFontMetrics>
#include <QPainter>

#include "client/ui/ClientUiConstants.h"

namespace zorva {
namespace {

constexpr int TEXT_INSET_LEFT = 3;
constexpr int TEXT_INSET_TOP = 10;
constexpr int TEXT_INSET_RIGHT = 3;
constexpr int TEXT_INSET_BOTTOM = 3;
constexpr int FIRST_LINE_STEP = 17;
constexpr int INFO_BLOCK_STEP = 18;

}  // namespace

// Tries pixel sizes 1, 2, ... and keeps the last one whose line height still fits. For example, if
// 10 px gives a height of 12 and 11 px gives 13, a cellHeight of 12 yields 10 px. The result is
// never below 1 px, even when no size fits or cellHeight is 0.
QFont FontForCellHeight(const QString& family, int cellHeight, QFont::Weight weight) {
    QFont font(family);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferDefault);
    int best = 1;
    for (int pixels = 1; pixels <= cellHeight; ++pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() > cellHeight) {
            break;
        }
        best = pixels;
    }
    font.setPixelSize(best);
    return font;
}

CNowPlayingView::CNowPlayingView(QWidget* parent) : QWidget(parent) {
    // Qt skips clearing the area before painting, since the copied buffer covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CNowPlayingView::CreateResources() {
    titleFont_ = FontForCellHeight(QStringLiteral("Arial"), TITLE_FONT_HEIGHT, QFont::Bold);
    infoFont_ = FontForCellHeight(QStringLiteral("Arial"), INFO_FONT_HEIGHT, QFont::Normal);
    const QImage loaded(BitmapResource(IDB_NOW_PLAYING));
    // A bitmap that fails to load leaves background_ null, and Render then draws none.
    background_ = loaded.isNull() ? QPixmap() : QPixmap::fromImage(loaded);
}

void CNowPlayingView::SetStatus(const QString& fileName, const QString& artist,
                                const QString& title, std::int32_t sampleRate, std::int32_t bitrate,
                                std::int32_t channels, std::int32_t trackLength,
                                std::int32_t position, std::int32_t playState,
                                std::int32_t playlistLength, std::int32_t playlistIndex,
                                std::int32_t repeat, std::int32_t shuffle) {
    fileName_ = fileName;
    artist_ = ShortenText(artist, ARTIST_MAX_LENGTH);
    title_ = ShortenText(title, TITLE_MAX_LENGTH);
    numbers_ = {sampleRate, bitrate,        channels,      trackLength, position,
                playState,  playlistLength, playlistIndex, repeat,      shuffle};
    update();
}

void CNowPlayingView::ShowStatusText(const QString& text) {
    artist_ = TEXT_STATUS_ARTIST;
    title_ = text;
    fileName_.clear();
    numbers_ = NowPlayingNumbers{};
    update();
}

void CNowPlayingView::ShowConnecting() {
    ShowStatusText(TEXT_CONNECTING);
}
void CNowPlayingView::ShowNoConnection() {
    ShowStatusText(TEXT_NO_CONNECTION);
}
void CNowPlayingView::ShowWaiting() {
    ShowStatusText(TEXT_WAITING);
}

void CNowPlayingView::Render(QPainter& painter, const QSize& size) const {
    const QRect r(QPoint(0, 0), size);
    painter.fillRect(r, Qt::black);
    painter.setPen(ACCENT_COLOR);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and taller than given, so the shrunk
    // rectangle keeps the frame inside the widget.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (!background_.isNull()) {
        // Only the widget-sized top-left part of the bitmap is drawn, and it covers the frame
        // where they overlap.
        painter.drawPixmap(QPoint(0, 0), background_, QRect(0, 0, r.width(), r.height()));
    }

    painter.setFont(titleFont_);
    QRect t = r.adjusted(TEXT_INSET_LEFT, TEXT_INSET_TOP, -TEXT_INSET_RIGHT, -TEXT_INSET_BOTTOM);
    const int oneLine = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    const int wrapped = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Fixed steps, never measured: a wrapped title runs into the empty first
    // line of the information block.
    const NowPlayingLines lines = HeadLines(artist_, title_);
    painter.drawText(t, oneLine, lines.first);
    // With the top inset of 10, the second head line starts at 27 and the information block at 45.
    t.setTop(t.top() + FIRST_LINE_STEP);
    painter.drawText(t, wrapped, lines.second);

    t.setTop(t.top() + INFO_BLOCK_STEP);
    painter.setFont(infoFont_);
    painter.drawText(t, Qt::AlignHCenter | Qt::AlignTop, FormatInfoText(numbers_));
}

void CNowPlayingView::paintEvent(QPaintEvent*) {
    // One picture per paint, copied to the window in one go, so the texts
    // never show half drawn over the background.
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: a 200 by 150 widget at ratio 2 needs 400 by 300. It is
    // rebuilt only when that size changes.
    if (buffer_.size() != size() * ratio) {
        buffer_ = QPixmap(size() * ratio);
        buffer_.setDevicePixelRatio(ratio);
    }
    {
        // The off-screen painter ends with this block, before the window painter reads the pixmap.
        QPainter offscreen(&buffer_);
        Render(offscreen, size());
    }
    QPainter window(this);
    window.drawPixmap(0, 0, buffer_);
}

}  // namespace zorva
