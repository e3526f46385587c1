#pragma once
// The dotted text of an IPv4 address, as the plug-in, the launcher and the
// client's connection information show it. Pure; any thread.

#include <cstdint>
#include <string>

namespace zorva {

// "%d.%d.%d.%d", first byte of the network-order address first; "" for 0.
std::string FormatDottedAddress(std::uint32_t addressNetworkOrder);

}  // namespace zorva
