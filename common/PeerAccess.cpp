/*
 * Decides whether a connecting peer is admitted. It parses and formats dotted IPv4 addresses and
 * turns an address into a host name only when a forward lookup of that name leads back to the same
 * address. It then matches the peer against the allowed host. IdentifyPeer ties these steps
 * together, and the settings readers supply the port and the lowercased allowed host from
 * ZORVA_KEY_PATH.
 */
#include "common/PeerAccess.h"

#include <arpa/inet.h>

#include <algorithm>

#include "common/CSettingsKey.h"
#include "protocol/AnsiText.h"
#include "protocol/MessageCodes.h"

namespace zorva {

std::optional<std::uint32_t> ParseDottedAddress(std::string_view text) {
    // inet_addr reads a C string and would stop at an embedded NUL, so such text is rejected
    // outright.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string copy(text);
    const in_addr_t address = ::inet_addr(copy.c_str());
    if (address == INADDR_NONE)
        return std::nullopt;
    return static_cast<std::uint32_t>(address);
}

bool IsDottedAddress(std::string_view text) {
    return ParseDottedAddress(text).has_value();
}

std::string ResolvePeerName(const std::string& text, NameLookup& lookup) {
    // Empty text and the unspecified address come back unchanged, without any lookup.
    if (text.empty() || text == "0.0.0.0")
        return text;
    const auto address = ParseDottedAddress(text);
    if (!address)
        return text;
    const auto name = lookup.ReverseLookup(*address);
    if (!name || name->empty())
        return text;
    // The reverse name counts only when one of its forward addresses is the original; otherwise
    // the dotted text is kept.
    const auto confirmed = lookup.ForwardLookup(*name);
    if (std::find(confirmed.begin(), confirmed.end(), *address) == confirmed.end())
        return text;
    return *name;
}

std::string ResolvePeerName(const std::string& text) {
    return ResolvePeerName(text, SystemNameLookup());
}

bool IsPeerAdmitted(const std::string& allowedHostLower, const std::string& dottedAddress,
                    const std::string& peerNameLower) {
    if (allowedHostLower.empty())
        return false;
    // A dotted rule must equal the peer's address exactly; a name rule matches as a substring of
    // the lowercased peer name, so "pc1" admits "pc1.lan".
    if (IsDottedAddress(allowedHostLower))
        return dottedAddress == allowedHostLower;
    return peerNameLower.find(allowedHostLower) != std::string::npos;
}

PeerIdentity IdentifyPeer(const std::string& allowedHostLower, std::uint32_t addressNetworkOrder,
                          std::uint16_t port, NameLookup& lookup) {
    PeerIdentity peer;
    peer.dotted = FormatDottedAddress(addressNetworkOrder);
    peer.port = port;
    // Lookups run only for a name rule; an address rule or an empty one needs just the dotted
    // text.
    const bool nameRule = !allowedHostLower.empty() && !IsDottedAddress(allowedHostLower);
    peer.name = nameRule ? ResolvePeerName(peer.dotted, lookup) : peer.dotted;
    peer.admitted = IsPeerAdmitted(allowedHostLower, peer.dotted, LowerAnsi(peer.name));
    return peer;
}

ServerSettings ReadServerSettings(const std::string& computerName) {
    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    ServerSettings settings;
    // With the flag set, the port and allowed host come from the settings; otherwise the default
    // port and the given computer name apply.
    if (key.ReadDword("ActiveSyncModeOff", 0) != 0) {
        // The DWORD is cut to 16 bits, so 70000 becomes 4464.
        settings.serverPort =
            static_cast<std::uint16_t>(key.ReadDword("ServerPort", DEFAULT_SERVER_PORT));
        settings.allowedHost = key.ReadString("RemoteHost", "");
    } else {
        settings.serverPort = DEFAULT_SERVER_PORT;
        settings.allowedHost = computerName;
    }
    settings.allowedHost = LowerAnsi(settings.allowedHost);
    return settings;
}

std::uint16_t ReadConfiguredServerPort() {
    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    // Reads the stored port whatever the mode flag says, unlike ReadServerSettings.
    return static_cast<std::uint16_t>(key.ReadDword("ServerPort", DEFAULT_SERVER_PORT));
}

}  // namespace zorva
