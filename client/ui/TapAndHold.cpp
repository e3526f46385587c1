/*
 * Turns mouse presses on watched widgets into context-menu requests. A left press starts a
 * single-shot timer, and its timeout emits ContextMenuRequested at the press point. A right press
 * emits at once. Moving past the tolerance, releasing, or hiding the pressed widget stops the
 * timer through Cancel, so a hold fires only if the press stays down and still for the whole
 * interval.
 */
#include "client/ui/TapAndHold.h"

#include <QMouseEvent>
#include <QWidget>

namespace zorva {

TapAndHold::TapAndHold(QObject* parent) : QObject(parent) {
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(HOLD);
    connect(&holdTimer_, &QTimer::timeout, this, [this] {
        // Cleared before emitting, so a later Hide of that widget finds no pending press to
        // cancel.
        pressedWidget_.clear();
        emit ContextMenuRequested(pressPosition_);
    });
}

void TapAndHold::Watch(QWidget* widget) {
    widget->installEventFilter(this);
}

void TapAndHold::Cancel() {
    holdTimer_.stop();
    pressedWidget_.clear();
}

bool TapAndHold::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets are handled; any other watched object passes through untouched.
    if (widget == nullptr) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = mouse->globalPosition().toPoint();
            if (mouse->button() == Qt::RightButton) {
                // Stops any pending hold, so a right click gives exactly one request, at the click
                // point.
                Cancel();
                emit ContextMenuRequested(global);
            } else if (mouse->button() == Qt::LeftButton) {
                pressPosition_ = global;
                pressedWidget_ = widget;
                holdTimer_.start();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Example: a press at (100,100) moved to (105,104) has a Manhattan length of 9, which
            // is above 8, so it is a drag. Moves while no timer runs are ignored.
            if (holdTimer_.isActive() &&
                (mouse->globalPosition().toPoint() - pressPosition_).manhattanLength() >
                    MOVE_TOLERANCE) {
                Cancel();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            Cancel();
            break;
        case QEvent::Hide:
            // Only the widget holding the pending press cancels it; hiding another watched widget
            // leaves the hold running.
            if (pressedWidget_ == widget) {
                Cancel();
            }
            break;
        default:
            break;
    }
    // Always false: the filter only observes, so watched widgets still receive every event.
    return false;
}

}  // namespace zorva
