#pragma once
// ManagedWindow for a Qt window on X11: follows WM_STATE through Qt's own
// connection (a native event filter), so it sees the manager's changes in
// the order the server sent them, whatever Qt made of them. Window thread
// only.

#include <QAbstractNativeEventFilter>
#include <memory>

#include "platform/ManagedWindow.h"

class QWidget;

namespace zorva {

// The manager's view of `window` (created if it had no native window yet),
// or nullptr when the application does not run on X11.
std::unique_ptr<ManagedWindow> WatchManagedWindow(QWidget& window);

}  // namespace zorva
