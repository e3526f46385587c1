#pragma once
// Wake-on-LAN: the magic packet and its sender. The destination always comes
// from the caller, so tests send to a loopback port.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorva {

class Prompter;

inline constexpr int MAGIC_PACKET_SIZE = 102;
inline constexpr int MAC_TEXT_LENGTH = 17;
inline constexpr std::uint16_t WAKE_ON_LAN_PORT = 9;

using MagicPacket = std::array<std::uint8_t, MAGIC_PACKET_SIZE>;

// IPv4 address and port, both in host byte order.
struct UdpDestination {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// The product's destination: the limited broadcast address, port 9.
inline constexpr UdpDestination WAKE_ON_LAN_BROADCAST{0xFFFFFFFFu, WAKE_ON_LAN_PORT};

// A pair of hex digits as strtol reads it (white space and a sign accepted,
// stops at the first non-digit); 0 for a text longer than 2, for 0 and for
// a saturated result. "-F" gives -15.
std::int32_t ParseHexByte(std::u16string_view text);

// 17 characters with colons at 2, 5, 8, 11 and 14; the rest is not examined.
bool IsValidMacText(std::u16string_view text);

// Six 0xFF bytes, then the address 16 times. Nullopt unless the text is 17
// characters long; colons are removed and the rest is read in pairs.
std::optional<MagicPacket> BuildMagicPacket(std::u16string_view remoteMac);

// Sends one datagram from a broadcast-enabled UDP socket bound to local
// port 9 when allowed, else to any free port. False when it did not go out.
bool SendMagicPacket(const MagicPacket& packet, UdpDestination destination);

// Reads "RemoteMAC" from the handheld's store and sends the packet; notes
// through the prompter when no usable address is set. Any thread.
class WakeOnLanSender {
public:
    WakeOnLanSender(Prompter& prompter, UdpDestination destination)
        : prompter_(prompter), destination_(destination) {}
    virtual ~WakeOnLanSender() = default;

    virtual void SendWakeOnLan();

private:
    Prompter& prompter_;
    const UdpDestination destination_;
};

}  // namespace zorva
