/*
 * Formats a network-order IPv4 address as dotted text for display.
 */
#include "common/DottedAddress.h"

#include <array>
#include <cstdio>

namespace zorva {

std::string FormatDottedAddress(std::uint32_t addressNetworkOrder) {
    if (addressNetworkOrder == 0)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(&addressNetworkOrder);
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text.data();
}

}  // namespace zorva
