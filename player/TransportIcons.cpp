/*
 * Paints the transport symbols with QPainter as filled shapes on a 64 by 64 transparent pixmap.
 * TransportIcon renders each symbol twice, in the given colour for the normal state and at reduced
 * opacity for the disabled state.
 */
#include "player/TransportIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/qt/TrianglePath.h"

namespace zorva {
namespace {

// All coordinates in Draw are in this 64 by 64 grid.
constexpr int SIZE = 64;

void Draw(QPainter& painter, TransportSymbol symbol, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (symbol) {
        case TransportSymbol::Play:
            painter.drawPath(TrianglePath(18, 12, 52, 52, true));
            break;
        case TransportSymbol::Pause:
            painter.drawRoundedRect(QRectF(16, 12, 11, 40), 2, 2);
            painter.drawRoundedRect(QRectF(37, 12, 11, 40), 2, 2);
            break;
        case TransportSymbol::Stop:
            painter.drawRoundedRect(QRectF(14, 14, 36, 36), 3, 3);
            break;
        case TransportSymbol::Previous:
            painter.drawRect(QRectF(12, 14, 7, 36));
            painter.drawPath(TrianglePath(19, 14, 52, 50, false));
            break;
        case TransportSymbol::Next:
            painter.drawPath(TrianglePath(12, 14, 45, 50, true));
            painter.drawRect(QRectF(45, 14, 7, 36));
            break;
        case TransportSymbol::Volume: {
            QPainterPath speaker;
            speaker.moveTo(8, 24);
            speaker.lineTo(20, 24);
            speaker.lineTo(34, 10);
            speaker.lineTo(34, 54);
            speaker.lineTo(20, 40);
            speaker.lineTo(8, 40);
            speaker.closeSubpath();
            painter.drawPath(speaker);
            // After the filled speaker body, the brush is turned off and a pen is set, so the
            // waves are drawn as 4-pixel round-capped strokes.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
            // Qt measures arc angles in sixteenths of a degree. A start of -50° with a span of
            // 100° gives an arc from -50° to +50°, opening to the right, and the larger rectangle
            // on the next line draws the outer wave.
            painter.drawArc(QRectF(30, 20, 14, 24), -50 * 16, 100 * 16);
            painter.drawArc(QRectF(30, 12, 24, 40), -50 * 16, 100 * 16);
            break;
        }
    }
}

QPixmap Render(TransportSymbol symbol, const QColor& color) {
    QPixmap pixmap(SIZE, SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, symbol, color);
    return pixmap;
}

}  // namespace

QIcon TransportIcon(TransportSymbol symbol, const QColor& color) {
    QIcon icon;
    icon.addPixmap(Render(symbol, color), QIcon::Normal);
    QColor dim = color;
    // The disabled pixmap has the same shape at 35% opacity.
    dim.setAlphaF(0.35f);
    icon.addPixmap(Render(symbol, dim), QIcon::Disabled);
    return icon;
}

}  // namespace zorva
