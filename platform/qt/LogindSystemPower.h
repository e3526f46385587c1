#pragma once
// SystemPower over D-Bus to systemd-logind (org.freedesktop.login1) on the
// system bus. Any thread may call it; each call is one blocking D-Bus call
// with a short time-out. Tests never schedule on it: it powers the machine
// off for real.

#include <string>

#include "platform/SystemPower.h"

namespace zorva {

class LogindSystemPower : public SystemPower {
public:
    // Only "yes" counts: nothing inside the player could answer a polkit
    // challenge, so "challenge" is as good as "no".
    bool IsAllowed(bool restart) override;
    // Sets the wall message (the notice to logged-in users), then schedules
    // the power-off or reboot `delay` ahead. The notice is best
    // effort; the result is the scheduling's.
    bool Schedule(bool restart, std::chrono::seconds delay, const std::string& notice) override;
};

}  // namespace zorva
