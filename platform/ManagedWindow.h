#pragma once
// A top-level window as the desktop's window manager holds it: the state
// the manager itself records for it (shown, iconified or given up), and
// the standard request to bring it to the user. Toolkits keep their own
// idea of that state and can fall out of step with the manager; this is
// the manager's word. The Linux implementation reads ICCCM's WM_STATE and
// sends EWMH's _NET_ACTIVE_WINDOW. Window thread only.

#include <cstdint>
#include <functional>

namespace zorva {

enum class ManagedState {
    Withdrawn,  // not managed: never shown, or given up by the program
    Normal,     // shown by the manager
    Iconic,     // iconified (minimised) by the manager
};

class ManagedWindow {
public:
    virtual ~ManagedWindow() = default;

    virtual ManagedState State() const = 0;
    // Asks the manager to show the window normal, raised and with the
    // focus, on behalf of the user's direct action at `userTime` (the
    // window system's time of that action, 0 when unknown). A window the
    // manager does not hold yet is not asked for.
    virtual void RequestActivation(std::uint32_t userTime) = 0;
    // The window system's time of the user's latest press of a key or
    // button in any of this program's windows; 0 before any.
    virtual std::uint32_t LastUserTime() const = 0;

    // Called on the window thread after the manager changed the state.
    void OnStateChanged(std::function<void(ManagedState)> changed) {
        changed_ = std::move(changed);
    }

protected:
    void NotifyStateChanged(ManagedState state) {
        if (changed_)
            changed_(state);
    }

private:
    std::function<void(ManagedState)> changed_;
};

}  // namespace zorva
