/*
 * Keeps a list of hot-key registrations per window. An application-wide event filter claims a
 * key's shortcut override when the focused widget's window holds that key, so the key reaches the
 * window as a plain key event. Registering and unregistering only edit the list, which the filter
 * reads on every shortcut override.
 */
#include "platform/qt/FocusHotKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

#include "platform/qt/VirtualKeys.h"

namespace zorva {

FocusHotKeys::FocusHotKeys(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

FocusHotKeys::~FocusHotKeys() {
    qApp->removeEventFilter(this);
}

bool FocusHotKeys::RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                                  std::uint32_t key) {
    for (const Registration& r : registrations_) {
        // A combination held by another window is refused; the same window may register it again
        // under another id.
        if (r.modifiers == modifiers && r.key == key && r.window != window) {
            return false;
        }
    }
    // Dropping an earlier entry with the same window and id makes re-registering replace it
    // instead of duplicating it.
    UnregisterHotKey(window, id);
    registrations_.push_back({window, id, modifiers, key});
    return true;
}

bool FocusHotKeys::UnregisterHotKey(WindowHandle window, int id) {
    const auto gone =
        std::remove_if(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) { return r.window == window && r.id == id; });
    const bool found = gone != registrations_.end();
    registrations_.erase(gone, registrations_.end());
    return found;
}

bool FocusHotKeys::Takes(WindowHandle window, std::uint32_t key) const {
    bool holdsAny = false;
    for (const Registration& r : registrations_) {
        if (r.window == window) {
            if (r.key == key) {
                return true;
            }
            holdsAny = true;
        }
    }
    // Holding any one key is enough to take the media keys as well; a window with no registration
    // takes nothing.
    return holdsAny && IsMediaKey(key);
}

bool FocusHotKeys::eventFilter(QObject* watched, QEvent* event) {
    // Accepting the override makes the key an ordinary key event for the
    // focused window instead of somebody's shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (Takes(widget->window(), VirtualKeyOf(*key))) {
                key->accept();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zorva
