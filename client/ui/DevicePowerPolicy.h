#pragma once
// The client's power policy on the handheld's power-manager settings:
// prevent saves the device's suspend time-outs in the client's key and sets
// them to 0; restore puts saved ones back. Either way the power manager is
// then told to reload. User-interface thread only.

#include "client/ui/PowerPolicy.h"

namespace zorva {

class DisplayPower;
class NamedEvent;
class Prompter;

inline constexpr char MSG_LEGACY_POWER_MANAGEMENT[] =
    "Ihr System Unterstützt nur das veraltete GWES Powermanagement. Zorva kann deshalb das "
    "automatische ausschalten nicht verhindern. Sorry";
inline constexpr char MSG_DISPLAY_OFF_UNSUPPORTED[] =
    "Ihr Pocket PC unterstützt das Abschalten des Displays via Software nicht.";

class DevicePowerPolicy : public PowerPolicy {
public:
    DevicePowerPolicy(Prompter& prompter, NamedEvent& events)
        : prompter_(prompter), events_(events) {}

    bool ApplyPowerPolicy(bool restore) override;

private:
    Prompter& prompter_;
    NamedEvent& events_;
};

// "Display ausschalten": switches the display off, or says that it cannot.
void TurnDisplayOff(DisplayPower& display, Prompter& prompter);

}  // namespace zorva
