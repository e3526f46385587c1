#pragma once
// Shutting the machine down or restarting it with a notice to logged-in
// users. The Linux implementation asks systemd-logind; tests and demos use a
// recording double. Nothing in tests may reach the real one.

#include <chrono>
#include <string>

namespace zorva {

class SystemPower {
public:
    virtual ~SystemPower() = default;
    // Whether this user may power off (restart = false) or reboot.
    virtual bool IsAllowed(bool restart) = 0;
    // Schedules the power-off or reboot `delay` ahead with `notice`
    // (UTF-8) shown to logged-in users. False when it was refused.
    virtual bool Schedule(bool restart, std::chrono::seconds delay, const std::string& notice) = 0;
};

}  // namespace zorva
