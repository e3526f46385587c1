/*
 * Paints the text cut to the width of the contents rectangle, ending in an ellipsis. The size hint
 * is only the ellipsis plus the margins, so a long text never makes a layout grow. The tool tip
 * shows the whole text, but only when the painted text differs from text().
 */
#include "player/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace zorva {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // The Ignored horizontal policy lets the layout shrink the label below its hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// The height of one line; the width of the ellipsis alone, so a long text
// never widens the window.
QSize ElidedLabel::sizeHint() const {
    return minimumSizeHint();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::Elided() const {
    return Shown() != text();
}

QString ElidedLabel::Shown() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    if (Elided())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else
        QToolTip::hideText();
    // The tool-tip event counts as handled whether or not a tip was shown.
    return true;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), Shown(), foregroundRole());
}

}  // namespace zorva
