/*
 * Opens the client's settings key and reads the four connection values from it on every call. Each
 * value's default is the one its ConnectionSettings field already starts with.
 */
#include "client/core/ConnectionSettings.h"

#include "common/CSettingsKey.h"

namespace zorva {

CSettingsKey OpenClientKey() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(CLIENT_KEY_PATH);
    return key;
}

ConnectionSettings StoreConnectionSettings::Read() const {
    const CSettingsKey key = OpenClientKey();
    ConnectionSettings settings;
    settings.remoteHost = key.ReadString(u"RemoteHost", u"");
    settings.remotePort = key.ReadDword(u"RemotePort", DEFAULT_SERVER_PORT);
    settings.wakeOnLan = key.ReadDword(u"WakeOnLAN", 0);
    settings.startWinamp = key.ReadDword(u"StartWinamp", 0);
    return settings;
}

}  // namespace zorva
