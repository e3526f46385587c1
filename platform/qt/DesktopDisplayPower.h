#pragma once
// DisplayPower through the desktop's own interface on the session bus, where
// a Wayland session leaves no other way: GNOME's Mutter (the PowerSaveMode
// property of org.gnome.Mutter.DisplayConfig) and KDE Plasma's power
// management (its DPMSControl action). MakeDesktopDisplayPower puts them
// before X11 DPMS. Each call asks the bus afresh, so a desktop service that
// starts after the program still counts; each waits at most
// DISPLAY_CALL_TIMEOUT. User-interface thread.

#include <QDBusConnection>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/DisplayPower.h"

namespace zorva {

inline constexpr std::chrono::milliseconds DISPLAY_CALL_TIMEOUT{2000};

class MutterDisplayPower : public DisplayPower {
public:
    explicit MutterDisplayPower(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Mutter is there and knows the screens' power mode.
    bool CanPowerOff() override;
    // Power save mode 3, "off"; Mutter switches the screens on again at the
    // next input.
    bool PowerOff() override;

private:
    QDBusConnection bus_;
};

class PlasmaDisplayPower : public DisplayPower {
public:
    explicit PlasmaDisplayPower(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Plasma's power management is there and says DPMS is supported.
    bool CanPowerOff() override;
    bool PowerOff() override;

private:
    QDBusConnection bus_;
};

// The first of `candidates` that can switch the display off does it.
class FirstCapableDisplayPower : public DisplayPower {
public:
    explicit FirstCapableDisplayPower(std::vector<std::unique_ptr<DisplayPower>> candidates)
        : candidates_(std::move(candidates)) {}
    bool CanPowerOff() override;
    bool PowerOff() override;

private:
    std::vector<std::unique_ptr<DisplayPower>> candidates_;
};

// GNOME, then KDE Plasma on `bus`, then `x11` (X11 DPMS in the programs).
std::unique_ptr<DisplayPower> MakeDesktopDisplayPower(QDBusConnection bus,
                                                      std::unique_ptr<DisplayPower> x11);

}  // namespace zorva
