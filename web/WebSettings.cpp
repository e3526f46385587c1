/*
 * Reads and writes the door's settings through CSettingsKey under ZORVA_KEY_PATH, opening a fresh
 * key on each call.
 */
#include "web/WebSettings.h"

#include "common/CSettingsKey.h"
#include "common/PeerAccess.h"
#include "web/WebDoor.h"

namespace zorva {

WebSettings ReadWebSettings() {
    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    WebSettings settings;
    // Any nonzero value switches the door on, and a missing value leaves it off.
    settings.enabled = key.ReadDword("WebRemote", 0) != 0;
    const std::uint32_t port = key.ReadDword("WebPort", DEFAULT_WEB_PORT);
    // A port no socket can have leaves the door shut.
    settings.port = port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
    settings.tokenVerifier = key.ReadString("WebToken", "");
    return settings;
}

bool WriteWebSettings(const WebSettings& settings) {
    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    // The && stops at the first failed write, so the port is not written when the switch write
    // fails.
    bool written = key.WriteDword("WebRemote", settings.enabled ? 1 : 0) &&
                   key.WriteDword("WebPort", settings.port);
    if (!settings.tokenVerifier.empty())
        written = key.WriteString("WebToken", settings.tokenVerifier) && written;
    return written;
}

}  // namespace zorva
