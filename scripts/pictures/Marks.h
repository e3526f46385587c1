// The programs' marks, drawn at any size: the window icons in resources/ and
// the menu icons in packaging/icons both come from here, so they keep one
// look. Included by the small programs scripts/make-pictures builds.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>

namespace marks {

inline const QColor kAccent(255, 187, 45);
inline const QColor kLauncherInk(28, 36, 58);

// A picture program's main: `draw` gets the folder the pictures go to (the
// one argument the programs take) and tells whether it wrote them all.
inline int Run(int argc, char** argv, const std::function<bool(const QString& folder)>& draw) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    return draw(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

inline QImage Canvas(int width, int height,
                     QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    return image;
}

// A rounded face shaded from `top` to `bottom`, edged in dark accent, that
// leaves the painter ready to draw in the accent colour.
inline void DrawFace(QPainter& p, qreal s, const QColor& top, const QColor& bottom, qreal outline) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, s);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setPen(QPen(kAccent.darker(140), outline));
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.2, s * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
}

// The client: a play triangle with a sound arc on a dark brown face.
// `outline` and `arc` are the pen widths of the face's edge and the arc.
inline QImage Client(int size, qreal outline, qreal arc) {
    QImage image = Canvas(size, size);
    QPainter p(&image);
    const qreal s = size;
    DrawFace(p, s, QColor(70, 54, 30), QColor(24, 18, 10), outline);
    QPainterPath triangle;
    triangle.moveTo(s * 0.30, s * 0.24);
    triangle.lineTo(s * 0.72, s * 0.50);
    triangle.lineTo(s * 0.30, s * 0.76);
    triangle.closeSubpath();
    p.drawPath(triangle);
    if (size >= 32) {
        QPen pen(kAccent, arc);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(s * 0.52, s * 0.30, s * 0.34, s * 0.40), -50 * 16, 100 * 16);
    }
    return image;
}

// The launcher: a Z on the accent face. The window icons were drawn
// unpremultiplied, the menu icons premultiplied.
inline QImage Launcher(int size, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image = Canvas(size, size, format);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal edge = size / 16.0;
    p.setPen(QPen(kLauncherInk, edge));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(edge / 2, edge / 2, size - edge, size - edge), 3 * edge, 3 * edge);
    QPainterPath zed;
    zed.moveTo(4 * edge, 4 * edge);
    zed.lineTo(12 * edge, 4 * edge);
    zed.lineTo(4 * edge, 12 * edge);
    zed.lineTo(12 * edge, 12 * edge);
    p.setPen(QPen(kLauncherInk, 2 * edge, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(zed);
    return image;
}

}  // namespace marks
