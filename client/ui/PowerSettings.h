#pragma once
// Where the handheld's power manager keeps its settings, and the event that
// makes it read them again. Pure values.

namespace zorva {

// Under HKEY_LOCAL_MACHINE of the handheld's store.
inline constexpr char16_t POWER_KEY_PATH[] = u"System\\CurrentControlSet\\Control\\Power";
inline constexpr char16_t TIMEOUTS_KEY_PATH[] =
    u"System\\CurrentControlSet\\Control\\Power\\Timeouts";
// 0 or missing: the old window-system power management, which the client
// cannot hold off.
inline constexpr char16_t DISABLE_GWES_POWER_OFF[] = u"DisableGwesPowerOff";
// Seconds of idleness before suspend, on battery and on external power;
// 0 = never. The client's own key keeps its saved copies under the same names.
inline constexpr char16_t BATT_SUSPEND_TIMEOUT[] = u"BattSuspendTimeout";
inline constexpr char16_t AC_SUSPEND_TIMEOUT[] = u"ACSuspendTimeout";

inline constexpr char RELOAD_ACTIVITY_TIMEOUTS_EVENT[] = "PowerManager/ReloadActivityTimeouts";

}  // namespace zorva
