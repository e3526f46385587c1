#pragma once
// The handheld store's key of the hardware-key bindings, as the tests read
// and seed it.

#include "client/ui/HardwareKeyMap.h"
#include "common/CSettingsKey.h"

namespace zorva::test {

inline CSettingsKey Keys() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(KEYS_KEY_PATH);
    return key;
}

}  // namespace zorva::test
