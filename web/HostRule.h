#pragma once
// Which requests may reach the web door at all. A page is only ever asked
// for by the address or a name of this PC: any other Host is a page of
// another site whose name was pointed at us (DNS rebinding), and a
// WebSocket from another origin is another site's script. Pure functions;
// any thread.

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// The names this PC answers to: its host name, the first label of it, that
// label with ".local", and "localhost"; lower case.
std::vector<std::string> OwnHostNames();

// `host` is a Host header: an IPv4 literal, a bracketed IPv6 literal, or
// one of `ownNames` (without regard to case), each with an optional port.
bool IsAllowedHost(std::string_view host, const std::vector<std::string>& ownNames);

// The Origin header of a WebSocket upgrade names the page the door itself
// served: "http://" and the same Host.
bool IsSameOrigin(std::string_view origin, std::string_view host);

}  // namespace zorva
