#pragma once
// The web door's settings in the plug-in's key, read by the plug-in and by
// the launcher. Any thread (each call opens the store).

#include <cstdint>
#include <string>

namespace zorva {

struct WebSettings {
    bool enabled = false;       // "WebRemote", DWORD, 0 off
    std::uint16_t port = 0;     // "WebPort", DWORD, default 4053
    std::string tokenVerifier;  // "WebToken", text: a verifier, never the token
};

WebSettings ReadWebSettings();
// Switch and port, and the verifier when `tokenVerifier` is not empty.
bool WriteWebSettings(const WebSettings& settings);

// The door opens only when switched on and paired at least once.
inline bool ShouldOpenWebDoor(const WebSettings& settings) {
    return settings.enabled && settings.port != 0 && !settings.tokenVerifier.empty();
}

}  // namespace zorva
