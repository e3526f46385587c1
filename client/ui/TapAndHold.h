#pragma once
// The handheld's tap-and-hold gesture: a left press held still for about half
// a second, or a right click, asks for the context menu at that point.
// Watches any number of widgets through an event filter. User-interface
// thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QWidget;

namespace zorva {

class TapAndHold : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds HOLD{500};
    // A press that wanders farther than this is a drag, not a hold.
    static constexpr int MOVE_TOLERANCE = 8;

    explicit TapAndHold(QObject* parent = nullptr);
    void Watch(QWidget* widget);

signals:
    // Screen coordinates of the press.
    void ContextMenuRequested(QPoint globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Cancel();

    QTimer holdTimer_;
    QPoint pressPosition_;  // screen coordinates
    QPointer<QWidget> pressedWidget_;
};

}  // namespace zorva
