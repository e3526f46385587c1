// Draws the client's icons and bitmaps once; the PNGs are committed under
// resources/client. Run through scripts/make-pictures.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>

#include <cmath>
#include <cstdio>

#include "Marks.h"
#include "platform/qt/TrianglePath.h"

namespace {

using marks::Canvas;
using marks::kAccent;
using zorva::TrianglePath;
const QColor kInk(38, 28, 14);  // glyphs on the accent face

// Writes the image to dir/name, with Qt choosing the format from the file's suffix. Prints the
// path and size on success or an error on failure, and returns whether it saved.
bool Save(const QImage& image, const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name;
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

// Transport glyphs on a 24 x 24 grid, drawn as one filled path.
QImage TransportIcon(const QPainterPath& glyph) {
    QImage image = Canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(glyph);
    // The painter must be ended before the image is converted, so the converted copy holds the
    // whole glyph.
    p.end();
    // 256 colours, as the handheld's icons have.
    return image.convertToFormat(QImage::Format_Indexed8).convertToFormat(QImage::Format_ARGB32);
}

// A rectangle with corners rounded by 1 pixel, the building block of the pause bars, the stop
// square and the skip bars.
QPainterPath Bar(qreal left, qreal top, qreal width, qreal height) {
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, width, height), 1, 1);
    return path;
}

// 8 bits per pixel with a palette of the picture's own colours (coarser
// steps until at most 256 remain), so the gradient neither bands into the
// default palette nor gets dither noise that would fight the small text.
QImage ToEightBits(const QImage& source) {
    // Tries steps 1, 2, 4 up to 64, each pass starting again from the source and rounding every
    // channel down to a multiple of step, until at most 256 colours remain. Example: with step 4,
    // a red of 203 becomes 200.
    for (int step = 1; step <= 64; step *= 2) {
        QImage rounded = source.convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < rounded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(rounded.scanLine(y));
            for (int x = 0; x < rounded.width(); ++x) {
                const QRgb c = line[x];
                line[x] =
                    qRgb(qRed(c) / step * step, qGreen(c) / step * step, qBlue(c) / step * step);
                colours.insert(line[x]);
            }
        }
        // The palette holds exactly the colours found, so threshold dithering maps each pixel to
        // its own colour and adds no noise.
        if (colours.size() <= 256) {
            const QList<QRgb> table(colours.begin(), colours.end());
            return rounded.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
        }
    }
    return source.convertToFormat(QImage::Format_Indexed8);
}

QImage NowPlayingBackground() {
    const int w = 227, h = 129;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, QColor(34, 26, 16));
    shade.setColorAt(1, QColor(8, 6, 4));
    p.fillRect(image.rect(), shade);
    // A faint spectrum along the bottom, well below the text's contrast.
    p.setRenderHint(QPainter::Antialiasing);
    const int bars = 28;
    for (int i = 0; i < bars; ++i) {
        // Bars are spread over the width less 4 pixels on each side, and each is 2 pixels narrower
        // than its slot, which leaves a gap.
        const qreal x = 4 + i * (w - 8.0) / bars;
        // The sine and cosine terms each add between 0 and twice their weight, so the level runs
        // from 0.25 to 0.95 and bars are about 6.5 to 24.7 pixels tall.
        const qreal level = 0.25 + 0.2 * (1 + std::sin(i * 0.7)) + 0.15 * (1 + std::cos(i * 1.9));
        const qreal barHeight = level * 26;
        p.fillRect(QRectF(x, h - 3 - barHeight, (w - 8.0) / bars - 2, barHeight),
                   QColor(48, 36, 18));
    }
    // Soft glow behind the title lines.
    QRadialGradient glow(w / 2.0, 22, w * 0.55);
    glow.setColorAt(0, QColor(255, 187, 45, 26));
    glow.setColorAt(1, QColor(255, 187, 45, 0));
    p.fillRect(image.rect(), glow);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kAccent);
    p.setBrush(Qt::NoBrush);
    // A 1-pixel accent frame with a darker one just inside it; with antialiasing off, each falls
    // on whole pixels.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(QColor(90, 64, 20));
    p.drawRect(1, 1, w - 3, h - 3);
    p.end();
    return ToEightBits(image);
}

QImage Banner() {
    const int w = 240, h = 90;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, kAccent.lighter(108));
    shade.setColorAt(1, kAccent.darker(108));
    p.fillRect(image.rect(), shade);

    // A round play button with sound arcs, the program's mark.
    const QPointF centre(44, 45);
    // The gradient's light centre sits 8 pixels up and left of the disc's centre, so the disc
    // looks lit from the top left.
    QRadialGradient disc(centre - QPointF(8, 8), 40);
    disc.setColorAt(0, QColor(70, 54, 30));
    disc.setColorAt(1, QColor(24, 18, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(centre, 30, 30);
    p.setBrush(kAccent);
    p.drawPath(
        TrianglePath(centre.x() - 9, centre.y() - 14, centre.x() + 15, centre.y() + 14, true));
    QPen arc(kInk, 3);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        // Two arcs, at radius 36 and 43, each spanning 70 degrees around the right side; Qt takes
        // angles in sixteenths of a degree, hence the ×16.
        const qreal r = 36 + i * 7;
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -35 * 16, 70 * 16);
    }

    QFont name(QStringLiteral("Nimbus Sans"));
    name.setPixelSize(42);
    name.setWeight(QFont::Bold);
    p.setFont(name);
    p.setPen(kInk);
    p.drawText(QRect(92, 8, w - 96, 50), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Zorva"));
    QFont line(QStringLiteral("Nimbus Sans"));
    line.setPixelSize(11);
    p.setFont(line);
    p.drawText(QRect(94, 56, w - 98, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Fernbedienung"));
    p.drawText(QRect(94, 69, w - 98, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("für Winamp"));
    p.setPen(QPen(kInk, 1));
    // Drawn at h − 0.5 so the 1-pixel line covers exactly the bottom row.
    p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    p.end();
    return image;
}

// The &= runs every Save even after one fails, so each failure is reported, and ok is true only if
// all pictures were written.
bool DrawAll(const QString& dir) {
    bool ok = true;
    ok &= Save(marks::Client(16, 1, 1.6), dir, QStringLiteral("icon128-16.png"));
    ok &= Save(marks::Client(32, 1, 1.6), dir, QStringLiteral("icon128-32.png"));
    ok &= Save(TransportIcon(TrianglePath(7, 4, 20, 20, true)), dir, QStringLiteral("icon134.png"));
    ok &= Save(TransportIcon(Bar(6, 5, 4.5, 14).united(Bar(13.5, 5, 4.5, 14))), dir,
               QStringLiteral("icon135.png"));
    ok &= Save(TransportIcon(Bar(6, 6, 12, 12)), dir, QStringLiteral("icon136.png"));
    ok &= Save(TransportIcon(TrianglePath(3, 6, 11, 18, true)
                                 .united(TrianglePath(10, 6, 18, 18, true))
                                 .united(Bar(18, 6, 3, 12))),
               dir, QStringLiteral("icon137.png"));
    ok &= Save(TransportIcon(Bar(3, 6, 3, 12)
                                 .united(TrianglePath(6, 6, 14, 18, false))
                                 .united(TrianglePath(13, 6, 21, 18, false))),
               dir, QStringLiteral("icon138.png"));
    ok &= Save(Banner(), dir, QStringLiteral("bitmap131.png"));
    ok &= Save(NowPlayingBackground(), dir, QStringLiteral("bitmap144.png"));
    return ok;
}

}  // namespace

// The one argument is the output folder; with any other argument count, Run prints the usage and
// returns 2.
int main(int argc, char** argv) {
    return marks::Run(argc, argv, DrawAll);
}
