#pragma once
// SleepInhibitor through systemd-logind on the system bus: an "idle:sleep"
// inhibitor in mode "block" for "Zorva". Logind hands out a file descriptor
// and drops the inhibitor when it is closed, so it also ends when the
// process does. Without a system bus or logind, Take fails.
// User-interface thread only. Tests never take it: it keeps the machine
// awake for real.

#include "platform/SleepInhibitor.h"

namespace zorva {

class LogindSleepInhibitor : public SleepInhibitor {
public:
    LogindSleepInhibitor() = default;
    ~LogindSleepInhibitor() override;
    LogindSleepInhibitor(const LogindSleepInhibitor&) = delete;
    LogindSleepInhibitor& operator=(const LogindSleepInhibitor&) = delete;

    bool Take() override;
    void Release() override;
    bool Held() const override { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace zorva
