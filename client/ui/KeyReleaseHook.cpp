#include "client/ui/KeyReleaseHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/VirtualKeys.h"

namespace zorva {

KeyReleaseHook::KeyReleaseHook(QWidget& window, Handler onRelease, Handler onPress)
    : QObject(&window),
      window_(window),
      onRelease_(std::move(onRelease)),
      onPress_(std::move(onPress)) {
    qApp->installEventFilter(this);
}

KeyReleaseHook::~KeyReleaseHook() {
    qApp->removeEventFilter(this);
}

bool KeyReleaseHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyRelease && type != QEvent::KeyPress) {
        return false;
    }
    // Key events reach the native window first and are then handed from
    // widget to widget; taking them at the window sees each exactly once.
    if (watched != window_.windowHandle() || window_.windowHandle() == nullptr) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat()) {
        return false;
    }
    const Handler& handler = type == QEvent::KeyRelease ? onRelease_ : onPress_;
    if (handler) {
        handler(VirtualKeyOf(*key));
    }
    return false;
}

}  // namespace zorva
