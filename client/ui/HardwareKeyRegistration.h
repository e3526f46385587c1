#pragma once
// HardwareKeys over the platform's HotKeys: the application buttons
// 0xC1..0xCF become hot keys of a window, each first taken away from
// whoever holds it where the system can do that. User-interface thread.

#include "client/ui/HardwareKeys.h"

namespace zorva {

class HotKeys;

class HardwareKeyRegistration : public HardwareKeys {
public:
    explicit HardwareKeyRegistration(HotKeys& hotKeys) : hotKeys_(hotKeys) {}

    // Failures are ignored: a button someone else keeps just does not
    // reach this window.
    void RegisterHardwareKeys(QWidget* window, bool take) override;

private:
    HotKeys& hotKeys_;
};

}  // namespace zorva
