#include "client/ui/DevicePowerPolicy.h"

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "client/ui/PowerSettings.h"
#include "common/CSettingsKey.h"
#include "platform/DisplayPower.h"
#include "platform/NamedEvent.h"
#include "platform/Prompter.h"

namespace zorva {

bool DevicePowerPolicy::ApplyPowerPolicy(bool restore) {
    CSettingsKey key(RootKey::HKEY_LOCAL_MACHINE);
    key.SetKeyPath(POWER_KEY_PATH);
    if (key.ReadDword(DISABLE_GWES_POWER_OFF, 0) == 0) {
        prompter_.Ask(MSG_LEGACY_POWER_MANAGEMENT, CLIENT_CAPTION, PromptButtons::Ok,
                      PromptIcon::Information);
        return false;
    }

    if (restore) {
        key.SetRootKey(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        const std::uint32_t battery = key.ReadDword(BATT_SUSPEND_TIMEOUT, 0);
        const std::uint32_t external = key.ReadDword(AC_SUSPEND_TIMEOUT, 0);
        key.WriteDword(BATT_SUSPEND_TIMEOUT, 0);
        key.WriteDword(AC_SUSPEND_TIMEOUT, 0);
        key.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
        key.SetKeyPath(TIMEOUTS_KEY_PATH);
        if (battery != 0) {
            key.WriteDword(BATT_SUSPEND_TIMEOUT, battery);
        }
        if (external != 0) {
            key.WriteDword(AC_SUSPEND_TIMEOUT, external);
        }
    } else {
        key.SetKeyPath(TIMEOUTS_KEY_PATH);
        const std::uint32_t battery = key.ReadDword(BATT_SUSPEND_TIMEOUT, 0);
        const std::uint32_t external = key.ReadDword(AC_SUSPEND_TIMEOUT, 0);
        key.WriteDword(BATT_SUSPEND_TIMEOUT, 0);
        key.WriteDword(AC_SUSPEND_TIMEOUT, 0);
        key.SetRootKey(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        key.WriteDword(BATT_SUSPEND_TIMEOUT, battery);
        key.WriteDword(AC_SUSPEND_TIMEOUT, external);
    }
    return events_.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT);
}

void TurnDisplayOff(DisplayPower& display, Prompter& prompter) {
    if (!display.CanPowerOff()) {
        prompter.Ask(MSG_DISPLAY_OFF_UNSUPPORTED, CLIENT_CAPTION, PromptButtons::Ok,
                     PromptIcon::Stop);
        return;
    }
    display.PowerOff();
}

}  // namespace zorva
