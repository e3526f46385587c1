/*
 * A widget that fills its whole area with ACCENT_COLOR and draws its text centred in black;
 * SetText stores new text and schedules a repaint.
 */
#include "client/ui/CColorLabel.h"

#include <QPainter>

#include "client/ui/ClientUiConstants.h"

namespace zorva {

CColorLabel::CColorLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

void CColorLabel::SetText(const QString& text) {
    text_ = text;
    update();
}

void CColorLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ACCENT_COLOR);
    painter.setPen(Qt::black);  // a fresh device context's text colour
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace zorva
