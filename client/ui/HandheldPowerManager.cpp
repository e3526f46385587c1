/*
 * Keeps the sleep inhibitor in step with the stored suspend time-outs. The constructor writes the
 * first-run configuration, reads the time-outs once and registers the reload event. The destructor
 * drops the event before releasing a held inhibitor.
 */
#include "client/ui/HandheldPowerManager.h"

#include "client/ui/PowerSettings.h"
#include "common/CSettingsKey.h"
#include "platform/SleepInhibitor.h"

namespace zorva {
namespace {

CSettingsKey MachineKey(const char16_t* path) {
    CSettingsKey key(RootKey::HKEY_LOCAL_MACHINE);
    key.SetKeyPath(path);
    return key;
}

// Reads with two defaults tell a stored DWORD from a missing one.
bool HasDword(const CSettingsKey& key, const char16_t* name) {
    // A stored 0 reads 0 and then 0, and 0 ≠ 1 gives true. A missing value reads 0 and then 1,
    // giving false. A stored 7 is true at the first read.
    return key.ReadDword(name, 0) != 0 || key.ReadDword(name, 1) != 1;
}

// Only what is missing: a "DisableGwesPowerOff" someone set to 0, or
// time-outs a killed client left at 0, stay as they are.
void WriteFirstRunConfiguration() {
    CSettingsKey power = MachineKey(POWER_KEY_PATH);
    // The presence of DisableGwesPowerOff alone marks the configuration as written.
    if (HasDword(power, DISABLE_GWES_POWER_OFF)) {
        return;
    }
    CSettingsKey timeouts = MachineKey(TIMEOUTS_KEY_PATH);
    for (const char16_t* name : {BATT_SUSPEND_TIMEOUT, AC_SUSPEND_TIMEOUT}) {
        if (!HasDword(timeouts, name)) {
            // 300 seconds, written only for time-outs that are missing.
            timeouts.WriteDword(name, static_cast<std::uint32_t>(DEFAULT_SUSPEND_TIMEOUT.count()));
        }
    }
    // Written last, so a run stopped before this line finds the flag missing next time and fills
    // any missing time-outs again.
    power.WriteDword(DISABLE_GWES_POWER_OFF, 1);
}

}  // namespace

HandheldPowerManager::HandheldPowerManager(LocalNamedEvents& events, SleepInhibitor& inhibitor)
    : inhibitor_(inhibitor) {
    WriteFirstRunConfiguration();
    // Read once before the event exists, so the inhibitor is right from the start and not only
    // after the first reload.
    ReloadActivityTimeouts();
    event_ =
        events.CreateEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT, [this] { ReloadActivityTimeouts(); });
}

HandheldPowerManager::~HandheldPowerManager() {
    // The event goes first, so its callback, which captures this, cannot run while the object is
    // being destroyed.
    event_.reset();
    if (inhibitor_.Held()) {
        inhibitor_.Release();
    }
}

void HandheldPowerManager::ReloadActivityTimeouts() {
    const CSettingsKey timeouts = MachineKey(TIMEOUTS_KEY_PATH);
    // Both must be 0: a battery time-out of 0 with an AC time-out of 300 is not "never", so a held
    // inhibitor is released.
    const bool never = timeouts.ReadDword(BATT_SUSPEND_TIMEOUT, 0) == 0 &&
                       timeouts.ReadDword(AC_SUSPEND_TIMEOUT, 0) == 0;
    // The Held checks make repeated reloads harmless: Take only when not held, Release only when
    // held.
    if (never && !inhibitor_.Held()) {
        inhibitor_.Take();
    } else if (!never && inhibitor_.Held()) {
        inhibitor_.Release();
    }
}

}  // namespace zorva
