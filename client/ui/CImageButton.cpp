/*
 * Draws a QPushButton entirely by hand. paintEvent records the pressed, focused and disabled
 * states; FillBackground then picks a colour slot, DrawFrame a raised or sunken bevel and
 * DrawCaption places icon and text. Only flat buttons hover: the first mouse move inside sets it
 * and starts a 50 ms timer that polls the pointer and posts a Leave once it is outside. Leaving,
 * losing focus, deactivation or disabling all end hover through CancelHover. In check-box mode
 * each click flips checkState_, which paints as pressed.
 */
#include "client/ui/CImageButton.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "client/ui/ClientUiConstants.h"

namespace zorva {
namespace {

// A one-pixel bevel: `topLeft` on the top and left edges, `bottomRight` on
// the bottom and right ones, which own the two far corners.
void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft,
                const QColor& bottomRight) {
    // For a 10 by 4 rectangle at 0,0 the top edge covers x 0 to 8 and the left edge y 0 to 2, so
    // column 9 and row 3 get the bottom-right colour.
    const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
    painter.fillRect(x, y, cx - 1, 1, topLeft);
    painter.fillRect(x, y, 1, cy - 1, topLeft);
    painter.fillRect(x + cx - 1, y, 1, cy, bottomRight);
    painter.fillRect(x, y + cy - 1, cx, 1, bottomRight);
}

// Every other pixel of the rectangle's outline, as a focus rectangle is drawn.
void DrawFocusRect(QPainter& painter, const QRect& r) {
    QPen pen(Qt::black, 1);
    pen.setDashPattern({1, 1});
    pen.setCosmetic(true);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one because a one-pixel pen draws the outline one pixel past the rectangle's right
    // and bottom edges.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace

CImageButton::CImageButton(const QString& text, QWidget* parent, bool isCheckBox)
    : QPushButton(text, parent), isCheckBox_(isCheckBox) {
    const QPalette system = QApplication::palette();
    const QColor face = system.color(QPalette::Button);
    const QColor buttonText = system.color(QPalette::ButtonText);
    // Every slot starts as the system button face or text, so hover, focus and normal look alike
    // until SetColor changes them.
    colors_ = {face, buttonText, face, buttonText, face, buttonText};
    shadow_ = system.color(QPalette::Dark);
    highlight_ = system.color(QPalette::Light);
    setAutoDefault(false);
    // Tracking delivers moves without a mouse button held, and those moves are what start the
    // hover state.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    hoverTimer_.setInterval(HOVER_CHECK);
    connect(&hoverTimer_, &QTimer::timeout, this, &CImageButton::CheckPointerLeft);
    // Connected before anyone else, so the owner's click handler already sees
    // the new state.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isCheckBox_) {
            checkState_ = 1 - checkState_;
            update();
        }
    });
    // The default asks Qt for the real pointer position; SetCursorSource can replace it.
    cursorSource_ = [] { return QCursor::pos(); };
}

CImageButton::~CImageButton() {
    hoverTimer_.stop();
}

int CImageButton::SetFlat(bool flat, bool repaint) {
    flat_ = flat;
    if (repaint) {
        update();
    }
    return 0;
}

int CImageButton::SetColor(std::uint8_t slot, const QColor& color, bool repaint) {
    if (slot >= COLOR_SLOT_COUNT) {
        return SETCOLOR_BAD_SLOT;
    }
    colors_[slot] = color;
    if (repaint) {
        update();
    }
    return 0;
}

QColor CImageButton::Color(std::uint8_t slot) const {
    return slot < COLOR_SLOT_COUNT ? colors_[slot] : QColor();
}

int CImageButton::SetIcons(int id, int width, int height) {
    icon_ = QPixmap(IconResource(id));
    iconWidth_ = width;
    iconHeight_ = height;
    update();
    return 0;
}

void CImageButton::SetCursorSource(std::function<QPoint()> source) {
    cursorSource_ = std::move(source);
}

void CImageButton::paintEvent(QPaintEvent*) {
    // Recomputed on every paint; the drawing helpers read these flags instead of querying the
    // widget.
    pressed_ = isDown() || (isCheckBox_ && checkState_ != 0);
    focused_ = hasFocus();
    disabled_ = !isEnabled();

    QPainter painter(this);
    QRect r = rect();
    // A framed button that is focused or the default gets a black outer border, and background and
    // bevel are drawn one pixel inside it; the caption still uses the full rectangle.
    if (!flat_ && (focused_ || isDefault())) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    FillBackground(painter, r);
    DrawFrame(painter, r);
    DrawCaption(painter, rect());
    if (!flat_ && focused_) {
        DrawFocusRect(painter, r.adjusted(3, 3, -3, -3));
    }
}

void CImageButton::FillBackground(QPainter& painter, const QRect& r) {
    QColor face = colors_[BackgroundNormal];
    // Hovering or pressed wins over focus, which wins over the normal background.
    if (hover_ || pressed_) {
        face = colors_[BackgroundActive];
    } else if (focused_) {
        face = colors_[BackgroundFocus];
    }
    painter.fillRect(r, face);
}

void CImageButton::DrawFrame(QPainter& painter, const QRect& r) {
    if (pressed_) {
        Draw3dRect(painter, r, shadow_, highlight_);
    } else if (!flat_ || hover_) {
        Draw3dRect(painter, r, highlight_, shadow_);
    }
}

void CImageButton::DrawCaption(QPainter& painter, const QRect& item) {
    const QString caption = text().left(255);
    // A toggled check-box button looks pressed, but its icon and text are not shifted.
    const bool shift = pressed_ && !isCheckBox_;
    QRect captionRect = item;

    if (!icon_.isNull()) {
        // With no caption the icon is centred; with one it sits 3 pixels from the left and the
        // caption starts 3 pixels after it. For a 100-pixel item at 0 and a 16-pixel icon: centred
        // x is 42, otherwise x is 3 and the caption begins at 19.
        int x = item.left() + (item.width() - iconWidth_) / 2;
        if (!caption.isEmpty()) {
            x = item.left() + 3;
            captionRect.setLeft(captionRect.left() + iconWidth_ + 3);
        }
        int y = item.top() + (item.height() - iconHeight_) / 2;
        if (shift) {
            ++x;
            ++y;
        }
        painter.drawPixmap(x, y, icon_);
    }
    if (caption.isEmpty()) {
        return;
    }
    if (shift) {
        captionRect.translate(1, 1);
    }
    // Measure the wrapped text, then centre its box in the caption rectangle.
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QRect textRect = painter.fontMetrics().boundingRect(captionRect, flags, caption);
    textRect.moveTo(captionRect.left() + (captionRect.width() - textRect.width()) / 2,
                    captionRect.top() + (captionRect.height() - textRect.height()) / 2);
    if (disabled_) {
        // A disabled caption is embossed: the highlight copy one pixel down and right, then the
        // shadow copy on top.
        painter.setPen(highlight_);
        painter.drawText(textRect.translated(1, 1), flags, caption);
        painter.setPen(shadow_);
        painter.drawText(textRect, flags, caption);
        return;
    }
    painter.setPen(hover_ || pressed_ ? colors_[TextActive] : colors_[TextNormal]);
    painter.drawText(textRect, flags, caption);
}

void CImageButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && !hover_) {
        return;
    }
    if (!flat_) {
        return;
    }
    if (rect().contains(event->position().toPoint()) && !hover_) {
        hover_ = true;
        update();
        hoverTimer_.start();
    }
}

void CImageButton::CheckPointerLeft() {
    // The Leave is posted, not sent, so CancelHover runs later from the event loop through
    // leaveEvent.
    if (!rect().contains(mapFromGlobal(cursorSource_()))) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::Leave));
    }
}

void CImageButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    CancelHover();
}

void CImageButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    CancelHover();
}

void CImageButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        CancelHover();
    } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button gives its focus away: to the next child, or to the parent when there
        // is none.
        if (hasFocus() && !focusNextChild() && parentWidget() != nullptr) {
            parentWidget()->setFocus();
        }
        CancelHover();
    }
}

void CImageButton::CancelHover() {
    // Only flat buttons ever set hover_ or start the timer, so framed ones have nothing to cancel.
    if (!flat_) {
        return;
    }
    hoverTimer_.stop();
    if (hover_) {
        hover_ = false;
        update();
    }
}

}  // namespace zorva
