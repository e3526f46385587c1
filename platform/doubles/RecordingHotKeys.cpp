/*
 * Records each hot-key call as a text line and reports success without grabbing anything; the
 * lookup yields a recording function only when the double was constructed with one.
 */
#include "platform/doubles/RecordingHotKeys.h"

namespace zorva {

HotKeys::UnregisterFunction RecordingHotKeys::FindUnregisterFunc1() {
    calls_.push_back("lookup");
    if (!hasUnregisterFunc1_) {
        return {};
    }
    // The function captures this, so it must not outlive the double; its calls land in the same
    // list.
    return [this](std::uint32_t modifiers, std::uint32_t key) {
        calls_.push_back("unregisterfunc1 " + std::to_string(modifiers) + " " +
                         std::to_string(key));
        return true;
    };
}

bool RecordingHotKeys::RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                                      std::uint32_t key) {
    calls_.push_back("register " + std::to_string(id) + " " + std::to_string(modifiers) + " " +
                     std::to_string(key));
    lastWindow_ = window;
    return true;
}

bool RecordingHotKeys::UnregisterHotKey(WindowHandle window, int id) {
    calls_.push_back("unregister " + std::to_string(id));
    lastWindow_ = window;
    return true;
}

}  // namespace zorva
