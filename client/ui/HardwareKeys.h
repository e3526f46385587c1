#pragma once
// The handheld's application buttons as hot keys of a window. User-interface
// thread only.

class QWidget;

namespace zorva {

class HardwareKeys {
public:
    virtual ~HardwareKeys() = default;
    // take = true makes the buttons hot keys of `window`; false gives them up.
    virtual void RegisterHardwareKeys(QWidget* window, bool take) = 0;
};

}  // namespace zorva
