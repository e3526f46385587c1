/*
 * Checks Host and Origin headers by plain string parsing. IsAllowedHost splits off a bracketed
 * IPv6 literal or a port after a colon. It accepts any literal that inet_pton parses for the
 * family, and otherwise compares the lower-cased name against the list that OwnHostNames builds
 * from gethostname.
 */
#include "web/HostRule.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

namespace zorva {

namespace {

// Folds ASCII letters only, independent of the locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

bool IsPort(std::string_view text) {
    // At most five digits keeps `value` far from overflow: "65536" fails, "080" passes, and an
    // empty port fails.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535;
}

bool IsAddress(int family, std::string_view text) {
    // A literal can never reach INET6_ADDRSTRLEN characters. The copy is needed because inet_pton
    // needs a terminated string, which a string_view need not be.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return false;
    const std::string copy(text);
    std::array<unsigned char, sizeof(in6_addr)> address{};
    return ::inet_pton(family, copy.c_str(), address.data()) == 1;
}

}  // namespace

std::vector<std::string> OwnHostNames() {
    std::vector<std::string> names{"localhost"};
    std::array<char, HOST_NAME_MAX + 1> buffer{};
    // Passing one byte less than the zeroed buffer keeps a terminating zero even if the name is
    // truncated.
    if (::gethostname(buffer.data(), buffer.size() - 1) == 0 && buffer[0] != '\0') {
        const std::string full = Lower(buffer.data());
        const std::string label = full.substr(0, full.find('.'));
        // For "Desk.lan" this adds "desk.lan", "desk" and "desk.local". A name without a dot gives
        // full == label, which is added once.
        for (const std::string& name : {full, label, label + ".local"}) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

bool IsAllowedHost(std::string_view host, const std::vector<std::string>& ownNames) {
    std::string_view name = host;
    if (!name.empty() && name.front() == '[') {
        const std::size_t close = name.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view rest = name.substr(close + 1);
        // After the closing bracket only nothing or ":port" may follow: "[::1]:8080" passes,
        // "[::1]x" fails.
        if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1))))
            return false;
        return IsAddress(AF_INET6, name.substr(1, close - 1));
    }
    // Splits at the first colon, so an unbracketed "::1" fails: ":1" is not a port.
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        if (!IsPort(name.substr(colon + 1)))
            return false;
        name = name.substr(0, colon);
    }
    // Any IPv4 literal passes, not only this PC's own address.
    if (IsAddress(AF_INET, name))
        return true;
    const std::string lower = Lower(name);
    // An empty name, such as from ":80" or a missing header, is refused.
    return !lower.empty() && std::find(ownNames.begin(), ownNames.end(), lower) != ownNames.end();
}

bool IsSameOrigin(std::string_view origin, std::string_view host) {
    constexpr std::string_view SCHEME = "http://";
    return !host.empty() && origin.size() == SCHEME.size() + host.size() &&
           Lower(origin.substr(0, SCHEME.size())) == SCHEME &&
           Lower(origin.substr(SCHEME.size())) == Lower(host);
}

}  // namespace zorva
