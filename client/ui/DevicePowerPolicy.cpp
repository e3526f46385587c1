/*
 * ApplyPowerPolicy first checks that DisableGwesPowerOff is set. It then moves the two suspend
 * time-outs between the device's key and the client's key in the direction asked, and finally sets
 * the named event that has the power manager read them again. TurnDisplayOff asks the display
 * power object first and powers off only where that is supported.
 */
#include "client/ui/DevicePowerPolicy.h"

#include <cstdint>
#include <iterator>

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "client/ui/PowerSettings.h"
#include "common/CSettingsKey.h"
#include "platform/DisplayPower.h"
#include "platform/NamedEvent.h"
#include "platform/Prompter.h"

namespace zorva {
namespace {

struct KeyPlace {
    RootKey root;
    const char16_t* path;
};

// Moves both suspend time-outs from `from` to `to` and leaves 0 behind.
// With `skipZeros` a 0 (nothing was saved) leaves the value at `to` alone.
void MoveSuspendTimeouts(CSettingsKey& key, KeyPlace from, KeyPlace to, bool skipZeros) {
    // The reads and writes below both go through this one array, so a value keeps its place from
    // source to target.
    const char16_t* const names[] = {BATT_SUSPEND_TIMEOUT, AC_SUSPEND_TIMEOUT};
    key.SetRootKey(from.root);
    key.SetKeyPath(from.path);
    std::uint32_t values[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        values[i] = key.ReadDword(names[i], 0);
    for (const char16_t* name : names)
        key.WriteDword(name, 0);
    key.SetRootKey(to.root);
    key.SetKeyPath(to.path);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // For example, restore with nothing saved reads 0 and 0 and leaves the device's current
        // time-outs untouched.
        if (!skipZeros || values[i] != 0)
            key.WriteDword(names[i], values[i]);
    }
}

}  // namespace

bool DevicePowerPolicy::ApplyPowerPolicy(bool restore) {
    CSettingsKey key(RootKey::HKEY_LOCAL_MACHINE);
    key.SetKeyPath(POWER_KEY_PATH);
    // A missing DisableGwesPowerOff reads as 0 and is treated like 0: the user is told, nothing is
    // moved and false is returned.
    if (key.ReadDword(DISABLE_GWES_POWER_OFF, 0) == 0) {
        prompter_.Ask(MSG_LEGACY_POWER_MANAGEMENT, CLIENT_CAPTION, PromptButtons::Ok,
                      PromptIcon::Information);
        return false;
    }

    const KeyPlace device{RootKey::HKEY_LOCAL_MACHINE, TIMEOUTS_KEY_PATH};
    const KeyPlace saved{RootKey::HKEY_CURRENT_USER, CLIENT_KEY_PATH};
    if (restore) {
        MoveSuspendTimeouts(key, saved, device, true);
    } else {
        MoveSuspendTimeouts(key, device, saved, false);
    }
    // The result reports only whether the event could be set; the moves above are not checked.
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
