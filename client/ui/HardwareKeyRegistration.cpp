/*
 * Walks the application buttons 0xC1..0xCF, fifteen codes, with MOD_WIN. It registers each as a
 * hot key of the top-level window with the code as its id, or unregisters each by that id.
 */
#include "client/ui/HardwareKeyRegistration.h"

#include <QWidget>

#include "client/ui/HardwareKeyMap.h"
#include "platform/HotKeys.h"

namespace zorva {

void HardwareKeyRegistration::RegisterHardwareKeys(QWidget* window, bool take) {
    // The registration goes to the top-level window, even when a child widget is passed.
    const WindowHandle handle = window->window();
    if (take) {
        const HotKeys::UnregisterFunction unregisterFunc1 = hotKeys_.FindUnregisterFunc1();
        for (std::uint32_t key = HOT_KEY_FIRST; key <= HOT_KEY_LAST; ++key) {
            // The unregister function is called only where the platform provides one; otherwise
            // registration is attempted directly.
            if (unregisterFunc1) {
                unregisterFunc1(MOD_WIN, key);
            }
            hotKeys_.RegisterHotKey(handle, static_cast<int>(key), MOD_WIN, key);
        }
    } else {
        for (std::uint32_t key = HOT_KEY_FIRST; key <= HOT_KEY_LAST; ++key) {
            hotKeys_.UnregisterHotKey(handle, static_cast<int>(key));
        }
    }
}

}  // namespace zorva
