#pragma once
// Hot keys: key codes that one window of the program takes for itself, as
// the handheld's application buttons are. Codes are Windows virtual-key
// codes. User-interface thread only.

#include <cstdint>
#include <functional>

namespace zorva {

// A window as the platform layers know it: compared, never dereferenced.
using WindowHandle = const void*;

class HotKeys {
public:
    // Takes a hot key (modifiers, virtual key) away from whichever window
    // holds it.
    using UnregisterFunction = std::function<bool(std::uint32_t modifiers, std::uint32_t key)>;

    virtual ~HotKeys() = default;
    // The system's "UnregisterFunc1", or an empty function where the system
    // has none.
    virtual UnregisterFunction FindUnregisterFunc1() = 0;
    // False when another window holds the same key and modifiers.
    virtual bool RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                                std::uint32_t key) = 0;
    // False when `window` holds nothing under `id`.
    virtual bool UnregisterHotKey(WindowHandle window, int id) = 0;
};

}  // namespace zorva
