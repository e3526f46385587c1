#pragma once
// Keeps the machine from suspending when idle, for as long as it is held.
// The Linux implementation holds a systemd-logind inhibitor; tests use a
// recording double and never inhibit this machine. User-interface thread.

namespace zorva {

class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // True when held afterwards (also when it already was).
    virtual bool Take() = 0;
    virtual void Release() = 0;
    virtual bool Held() const = 0;
};

}  // namespace zorva
