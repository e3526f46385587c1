/*
 * Tests for the now-playing view, checked through its getters and through its pixels. SetStatus
 * shortens the artist and title strings, and the status calls reset everything. FontForCellHeight
 * picks the largest font that fits a character cell. The painting tests call CreateResources, then
 * SetStatus, then render into a 227 × 129 image. That image is compared pixel for pixel with the
 * background bitmap, and the accent-coloured pixels are counted in the row bands where each line
 * of text should fall.
 */
#include "client/ui/CNowPlayingView.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "client/ui/ClientUiConstants.h"

namespace zorva {
namespace {

// Render size; the painting test asserts the background bitmap has exactly this size, so a changed
// bitmap must change these too.
constexpr int kWidth = 227;
constexpr int kHeight = 129;

// The image is constructed without being cleared, so every pixel the tests compare has to come
// from Render itself.
QImage RenderView(const CNowPlayingView& view) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    view.Render(painter, image.size());
    return image;
}

// Pixels of accent-coloured text in rows [top, bottom): bright and warm,
// where the background is dark. Small text is antialiased, so its pixels
// only lean towards the accent colour.
int AccentPixels(const QImage& image, int top, int bottom, int left = 2, int right = kWidth - 2) {
    // The defaults skip a 2-pixel margin on the left and right.
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            // For example, (200, 150, 100) counts: 200 > 110, 200 > 150 and 150 > 120. A grey
            // (200, 200, 200) fails red > green, and (200, 150, 140) fails green > blue + 20.
            if (c.red() > 110 && c.red() > c.green() && c.green() > c.blue() + 20) {
                ++count;
            }
        }
    }
    return count;
}

TEST(CNowPlayingView, SetStatusShortensAtTheLimitsAndKeepsTheNumbers) {
    CNowPlayingView view;
    const QString artist31(31, QLatin1Char('A'));
    const QString title61(61, QLatin1Char('T'));
    // The test reads back seven of the ten numbers by their argument position: 44 for sampleRate,
    // 128 for bitrate, 300 for trackLength, 12 for position, 4 for playlistIndex, 1 for repeat and
    // 0 for shuffle.
    view.SetStatus("C:\\Music\\a.mp3", artist31, title61, 44, 128, 2, 300, 12, 1, 10, 4, 1, 0);
    // A 31-character artist becomes 27 characters plus "...", which is 30 in all. The 61-character
    // title below likewise becomes 60.
    EXPECT_EQ(view.Artist(), QString(27, QLatin1Char('A')) + "...");
    EXPECT_EQ(view.Title(), QString(57, QLatin1Char('T')) + "...");
    EXPECT_EQ(view.FileName(), "C:\\Music\\a.mp3");
    const NowPlayingNumbers& n = view.Numbers();
    EXPECT_EQ(n.sampleRate, 44);
    EXPECT_EQ(n.bitrate, 128);
    EXPECT_EQ(n.trackLength, 300);
    EXPECT_EQ(n.position, 12);
    EXPECT_EQ(n.playlistIndex, 4);
    EXPECT_EQ(n.repeat, 1);
    EXPECT_EQ(n.shuffle, 0);

    // Exactly 30 and 60 characters are at the limit and are kept whole, without an ellipsis.
    view.SetStatus("", QString(30, QLatin1Char('A')), QString(60, QLatin1Char('T')), 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 0);
    EXPECT_EQ(view.Artist().size(), 30);
    EXPECT_EQ(view.Title().size(), 60);
}

TEST(CNowPlayingView, StatusMessagesReplaceEverything) {
    struct Case {
        void (CNowPlayingView::*show)();
        const char* title;
    } cases[] = {
        {&CNowPlayingView::ShowConnecting, "Verbindung wird aufgebaut..."},
        {&CNowPlayingView::ShowNoConnection, "Keine Verbindung zu Winamp!"},
        {&CNowPlayingView::ShowWaiting, "Warte auf Daten..."},
    };
    for (const Case& c : cases) {
        CNowPlayingView view;
        // Every field is set to a non-zero value first, so the reset that follows can be seen.
        view.SetStatus("file.mp3", "Band", "Song", 44, 128, 1, 300, 12, 1, 10, 4, 1, 1);
        (view.*c.show)();
        EXPECT_EQ(view.Artist(), "Status");
        EXPECT_EQ(view.Title(), QString::fromUtf8(c.title));
        EXPECT_TRUE(view.FileName().isEmpty());
        const NowPlayingNumbers& n = view.Numbers();
        // Adding the ten fields gives one check. It only proves each field is zero as long as none
        // of them can be negative.
        EXPECT_EQ(n.sampleRate + n.bitrate + n.channels + n.trackLength + n.position + n.playState +
                      n.playlistLength + n.playlistIndex + n.repeat + n.shuffle,
                  0);
    }
}

TEST(CNowPlayingView, FontsFillTheirCharacterCells) {
    // Cell heights 16 (bold) and 12 (normal). The bold size matches the 16-row bands the painting
    // test checks for the artist and title lines.
    for (const auto& [cell, weight] : {std::pair{16, QFont::Bold}, std::pair{12, QFont::Normal}}) {
        QFont font = FontForCellHeight("Arial", cell, weight);
        EXPECT_LE(QFontMetrics(font).height(), cell);
        EXPECT_EQ(font.weight(), weight);
        // Growing the font by one pixel must overflow the cell, which proves the returned size is
        // the largest that fits, not just one that fits.
        font.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(font).height(), cell) << "a larger font would still fit " << cell;
    }
}

TEST(CNowPlayingView, PaintsBackgroundBitmapAndAccentTextAtTheFixedOffsets) {
    CNowPlayingView view;
    view.CreateResources();
    view.SetStatus("", "Band", "Song", 44, 128, 2, 300, 12, 1, 10, 4, 0, 0);
    const QImage image = RenderView(view);

    // Below the text the picture is the background bitmap, copied at 0, 0.
    const QImage background =
        QImage(BitmapResource(IDB_NOW_PLAYING)).convertToFormat(image.format());
    ASSERT_EQ(background.size(), QSize(kWidth, kHeight));
    // These rows lie above and below every text band, so here the render must match the bitmap
    // exactly.
    for (int y : {0, 1, 123, 127, 128}) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(image.pixel(x, y), background.pixel(x, y)) << x << "," << y;
        }
    }
    // The background stays dark where text goes, so accent text stands out.
    const QColor middle = background.pixelColor(kWidth / 2, kHeight / 2);
    EXPECT_LT(middle.lightness(), 60);

    // Artist line from 10 px, title 17 px lower, the block's first filled
    // line one empty line below that.
    EXPECT_GT(AccentPixels(image, 10, 26), 20);
    EXPECT_GT(AccentPixels(image, 27, 43), 20);
    EXPECT_EQ(AccentPixels(image, 2, 9), 0);
    EXPECT_GT(AccentPixels(image, 57, 117), 150);
}

TEST(CNowPlayingView, EmptyArtistAndTitleStillShowTwoLines) {
    CNowPlayingView view;
    view.CreateResources();
    view.SetStatus("", "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const QImage empty = RenderView(view);
    // Even with empty strings both line bands must hold more than 100 accent pixels, so an empty
    // artist or title still draws something on its line.
    EXPECT_GT(AccentPixels(empty, 10, 26), 100);
    EXPECT_GT(AccentPixels(empty, 27, 43), 100);
}

}  // namespace
}  // namespace zorva
