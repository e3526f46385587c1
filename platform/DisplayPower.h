#pragma once
// Switching the screen off, as the display driver's power escape did. The
// Linux implementations use the desktop's own interface (GNOME, KDE Plasma)
// or X11 DPMS; tests use a recording double or fake desktop services on a
// bus of their own and never switch a display off. User-interface thread.

namespace zorva {

class DisplayPower {
public:
    virtual ~DisplayPower() = default;
    // Whether this display can be switched off by software.
    virtual bool CanPowerOff() = 0;
    // False when it could not be done. The display comes back by its own
    // rules (a key press, a tap, pointer movement).
    virtual bool PowerOff() = 0;
};

}  // namespace zorva
