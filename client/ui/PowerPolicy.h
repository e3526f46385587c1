#pragma once
// Keeping the handheld from suspending while the client runs. Called on the
// user-interface thread at the main window's start and end.

namespace zorva {

class PowerPolicy {
public:
    virtual ~PowerPolicy() = default;
    // restore = true puts back suspend time-outs saved by an earlier call;
    // false saves them and prevents suspend. True when the power manager was
    // told to reload; callers ignore it.
    virtual bool ApplyPowerPolicy(bool restore) = 0;
};

}  // namespace zorva
