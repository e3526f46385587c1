#pragma once
// The handheld's platform pieces the client runs on: hot keys, named
// events, the sleep inhibitor and display power. The real ones, except that
// ZORVA_SYSTEM_POWER=record puts doubles in place of what would keep this
// machine awake or switch its display off (each step logged to
// $ZORVA_SYSTEM_POWER_LOG when set), as for the PC's shutdown.
// User-interface thread; needs the QApplication.

#include <memory>

#include "platform/LocalNamedEvents.h"

namespace zorva {

class DisplayPower;
class HotKeys;
class SleepInhibitor;

struct HandheldDevice {
    HandheldDevice();
    ~HandheldDevice();
    HandheldDevice(const HandheldDevice&) = delete;
    HandheldDevice& operator=(const HandheldDevice&) = delete;

    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<SleepInhibitor> inhibitor;
    std::unique_ptr<DisplayPower> display;
    LocalNamedEvents events;
};

}  // namespace zorva
