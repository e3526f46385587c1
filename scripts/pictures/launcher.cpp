// Draws the launcher's icons 128 and 130 and its banner bitmap 129 as
// 256-colour PNGs into the folder given as the first argument.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "Marks.h"

namespace {

using marks::kAccent;
// Ink colour that the banner's vertical gradient fades into at its bottom edge.
const QColor kInk = marks::kLauncherInk;

// Builds the 240 by 90 banner in layers, each painted over the last: the gradient fills the whole
// image first, then the accent bars, the 32-pixel launcher mark, the title and the subtitle.
QImage Banner() {
    QImage image(240, 90, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 90);
    sky.setColorAt(0, QColor(40, 54, 92));
    sky.setColorAt(1, kInk);
    painter.fillRect(image.rect(), sky);
    // A row of level bars, as on a player's display.
    const int heights[] = {18, 30, 44, 26, 38, 52, 34, 22, 40, 28, 16, 10};
    // Bars are 5 pixels wide on a 7-pixel pitch from x 150, so the last one (i 11) spans 227 to
    // 232 inside the 240 width. All stand on y 78, and the tallest (52) reaches up to y 26.
    for (int i = 0; i < 12; ++i) {
        const int h = heights[i];
        painter.fillRect(QRect(150 + i * 7, 78 - h, 5, h), kAccent);
    }
    // The 32-pixel mark at x 12 ends at x 44, which leaves an 8-pixel gap before the title box at
    // x 52.
    painter.drawImage(QPoint(12, 14), marks::Launcher(32, QImage::Format_ARGB32));
    QFont title(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    painter.setFont(title);
    painter.setPen(kAccent);
    painter.drawText(QRect(52, 10, 100, 36), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Zorva"));
    QFont subtitle(QStringLiteral("DejaVu Sans"), 9);
    painter.setFont(subtitle);
    painter.setPen(QColor(230, 232, 240));
    painter.drawText(QRect(14, 52, 140, 28), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Launcher"));
    return image;
}

bool Save(const QImage& image, const QString& path) {
    // Diffuse dithering into an 8-bit palette keeps the PNG at 256 colours; a failed write is
    // reported on stderr and returned as false.
    const QImage indexed =
        image.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    if (!indexed.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

// The folder defaults to the current one. Because the saves are chained with &&, the first failure
// skips the remaining pictures and the exit code becomes 1.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok =
        Save(marks::Launcher(32, QImage::Format_ARGB32), folder + QStringLiteral("/icon128.png")) &&
        Save(marks::Launcher(16, QImage::Format_ARGB32), folder + QStringLiteral("/icon130.png")) &&
        Save(Banner(), folder + QStringLiteral("/bitmap129.png"));
    return ok ? 0 : 1;
}
