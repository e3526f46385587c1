#pragma once
// The handheld's power manager on Linux. The desktop suspends an idle
// machine by its own rules; this manager only holds those rules off while
// both suspend time-outs of the store are 0 ("never"), by holding a sleep
// inhibitor, and lets go as soon as either is not. It reads the time-outs
// when it starts and whenever its named event is set. The inhibitor dies
// with the process, so a crashed client cannot keep the machine awake.
// User-interface thread only.

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/LocalNamedEvents.h"

namespace zorva {

class SleepInhibitor;

// Written for both time-outs when the store has no configuration yet.
inline constexpr std::chrono::seconds DEFAULT_SUSPEND_TIMEOUT{300};

class HandheldPowerManager {
public:
    // Writes the manager's configuration on the first run, reads the
    // time-outs and creates the reload event.
    HandheldPowerManager(LocalNamedEvents& events, SleepInhibitor& inhibitor);
    ~HandheldPowerManager();
    HandheldPowerManager(const HandheldPowerManager&) = delete;
    HandheldPowerManager& operator=(const HandheldPowerManager&) = delete;

private:
    void ReloadActivityTimeouts();

    SleepInhibitor& inhibitor_;
    std::unique_ptr<LocalNamedEvents::Owner> event_;
};

}  // namespace zorva
