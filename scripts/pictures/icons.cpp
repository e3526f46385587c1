// Draws the menu icons of the three desktop programs in the hicolor sizes,
// in the look of the programs' own window icons; the PNGs are committed
// under packaging/icons. Run through scripts/make-pictures.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "Marks.h"

namespace {

using marks::Canvas;
using marks::kAccent;
const QColor kInk = marks::kLauncherInk;

QImage Client(int size) {
    return marks::Client(size, qMax(1.0, size / 32.0), size / 20.0);
}

QImage Launcher(int size) {
    return marks::Launcher(size);
}

// The player: a pair of eighth notes in the accent colour on the ink face.
QImage Player(int size) {
    QImage image = Canvas(size, size);
    QPainter p(&image);
    const qreal s = size;
    marks::DrawFace(p, s, QColor(52, 66, 104), kInk, qMax(1.0, s / 32));
    const qreal stem = qMax(1.0, s * 0.07);
    p.drawEllipse(QRectF(s * 0.20, s * 0.62, s * 0.22, s * 0.17));
    p.drawEllipse(QRectF(s * 0.56, s * 0.54, s * 0.22, s * 0.17));
    p.drawRect(QRectF(s * 0.42 - stem, s * 0.26, stem, s * 0.45));
    p.drawRect(QRectF(s * 0.78 - stem, s * 0.18, stem, s * 0.45));
    QPainterPath beam;
    beam.moveTo(s * 0.42 - stem, s * 0.26);
    beam.lineTo(s * 0.78, s * 0.18);
    beam.lineTo(s * 0.78, s * 0.18 + s * 0.11);
    beam.lineTo(s * 0.42 - stem, s * 0.26 + s * 0.11);
    beam.closeSubpath();
    p.drawPath(beam);
    return image;
}

bool DrawAll(const QString& dir) {
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/").arg(dir).arg(size);
        ok &= QDir().mkpath(folder);
        const struct {
            const char* name;
            QImage (*draw)(int);
        } icons[] = {{"zorva", Client}, {"zorva-launcher", Launcher}, {"zorva-player", Player}};
        for (const auto& icon : icons) {
            const QString path = folder + QLatin1String(icon.name) + QStringLiteral(".png");
            if (!icon.draw(size).save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    return marks::Run(argc, argv, DrawAll);
}
