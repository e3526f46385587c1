#pragma once
// Start-up and clean-up of the socket layer. POSIX sockets need neither;
// the start-up still reports the version so the plug-in's check stays real.

#include <cstdint>

namespace zorva {

inline constexpr std::uint16_t WINSOCK_VERSION_1_1 = 0x0101;

// 0 on success, with the granted version in `grantedVersion`.
int WSAStartup(std::uint16_t requestedVersion, std::uint16_t& grantedVersion);
void WSACleanup();

// Version 1.1: low byte 1 and high byte equal to the low byte.
constexpr bool IsWinsock11(std::uint16_t version) {
    return (version & 0xFFu) == 1 && (version >> 8) == (version & 0xFFu);
}

}  // namespace zorva
