#pragma once
// DisplayPower through the X server's DPMS extension. Each call opens its
// own connection to the display and closes it again, so it works beside
// whatever connection the toolkit holds. Without an X display (none set, or
// a Wayland-only session) or without DPMS it reports failure.
// User-interface thread only: it swaps Xlib's process-wide error handler
// for the length of a call.

#include <string>

#include "platform/DisplayPower.h"

namespace zorva {

class X11DisplayPower : public DisplayPower {
public:
    // An empty name means $DISPLAY.
    explicit X11DisplayPower(std::string displayName = {}) : displayName_(std::move(displayName)) {}

    bool CanPowerOff() override;
    bool PowerOff() override;

private:
    const std::string displayName_;
};

}  // namespace zorva
