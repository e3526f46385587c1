#pragma once
// Named events: one part of the device creates an event under a name and
// waits for it, another sets it by that name without knowing its owner (the
// power manager's "reload your time-outs"). User-interface thread only.

#include <string>

namespace zorva {

class NamedEvent {
public:
    virtual ~NamedEvent() = default;
    // Opens the event `name` and sets it; false when nobody has created one
    // under that name.
    virtual bool SetEvent(const std::string& name) = 0;
};

}  // namespace zorva
