#include "platform/x11/X11DisplayPower.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace zorva {
namespace {

bool x11CallFailed = false;

int RememberError(Display*, XErrorEvent*) {
    x11CallFailed = true;
    return 0;
}

// One connection with an error handler that records instead of ending the
// process, as Xlib's default one does.
class Connection {
public:
    explicit Connection(const std::string& name)
        : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str())) {
        x11CallFailed = false;
        previous_ = XSetErrorHandler(RememberError);
    }
    ~Connection() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        XSetErrorHandler(previous_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* get() const { return display_; }

    bool Capable() const {
        int event = 0;
        int error = 0;
        return display_ != nullptr && DPMSQueryExtension(display_, &event, &error) &&
               DPMSCapable(display_);
    }

private:
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

}  // namespace

bool X11DisplayPower::CanPowerOff() {
    return Connection(displayName_).Capable();
}

bool X11DisplayPower::PowerOff() {
    Connection connection(displayName_);
    if (!connection.Capable()) {
        return false;
    }
    Display* display = connection.get();
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    if (!enabled) {
        // Forcing a level needs DPMS on; without time-outs it switches
        // nothing off by itself later.
        DPMSSetTimeouts(display, 0, 0, 0);
        DPMSEnable(display);
    }
    DPMSForceLevel(display, DPMSModeOff);
    XSync(display, False);
    return !x11CallFailed;
}

}  // namespace zorva
