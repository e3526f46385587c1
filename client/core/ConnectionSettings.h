#pragma once
// The handheld's connection settings, read afresh wherever they are used.

#include <cstdint>
#include <string>

#include "common/CSettingsKey.h"
#include "protocol/MessageCodes.h"

namespace zorva {

inline constexpr char16_t CLIENT_KEY_PATH[] = u"Software\\Oskavel\\Zorva";

// HKEY_CURRENT_USER\Software\Oskavel\Zorva of the handheld's store. Any thread.
CSettingsKey OpenClientKey();

struct ConnectionSettings {
    std::u16string remoteHost;                       // "RemoteHost"
    std::uint32_t remotePort = DEFAULT_SERVER_PORT;  // "RemotePort"; low 16 bits used
    std::uint32_t wakeOnLan = 0;                     // "WakeOnLAN"
    std::uint32_t startWinamp = 0;                   // "StartWinamp"
};

// Any thread; every Read() sees the settings as they are now.
class ConnectionSettingsSource {
public:
    virtual ~ConnectionSettingsSource() = default;
    virtual ConnectionSettings Read() const = 0;
};

// Reads HKEY_CURRENT_USER\Software\Oskavel\Zorva of the handheld's store.
class StoreConnectionSettings : public ConnectionSettingsSource {
public:
    ConnectionSettings Read() const override;
};

}  // namespace zorva
