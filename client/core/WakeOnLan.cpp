/*
 * Builds the Wake-on-LAN magic packet from the MAC text in the client's settings and sends it as
 * one UDP datagram. SendWakeOnLan reads the address afresh, and BuildMagicPacket strips the colons
 * and reads six hex pairs through ParseHexByte. SendMagicPacket opens, uses and closes its own
 * socket each time.
 */
#include "client/core/WakeOnLan.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "common/CSettingsKey.h"
#include "platform/Prompter.h"
#include "protocol/AnsiText.h"

namespace zorva {

std::int32_t ParseHexByte(std::u16string_view text) {
    if (text.size() > 2) {
        return 0;
    }
    // Two zero-filled characters plus a terminator, so strtol never reads past the pair: "FF"
    // gives 255, "7" gives 7.
    char buffer[3] = {};
    const std::string ansi = Utf16ToAnsi(text);
    std::memcpy(buffer, ansi.data(), std::min<std::size_t>(ansi.size(), 2));
    errno = 0;
    const long value = std::strtol(buffer, nullptr, 16);
    // strtol of the 32-bit platform saturates at its own limits.
    if (value == 0 || errno == ERANGE || value >= INT32_MAX || value <= INT32_MIN) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

bool IsValidMacText(std::u16string_view text) {
    if (text.size() != MAC_TEXT_LENGTH) {
        return false;
    }
    for (std::size_t colon : {2, 5, 8, 11, 14}) {
        if (text[colon] != u':') {
            return false;
        }
    }
    return true;
}

std::optional<MagicPacket> BuildMagicPacket(std::u16string_view remoteMac) {
    if (remoteMac.size() != MAC_TEXT_LENGTH) {
        return std::nullopt;
    }
    // "00:1A:2B:3C:4D:5E" leaves the twelve digits "001A2B3C4D5E". A 17-character text with fewer
    // colons leaves more than twelve digits, and only the first twelve are read.
    std::u16string digits;
    for (char16_t c : remoteMac) {
        if (c != u':') {
            digits.push_back(c);
        }
    }
    MagicPacket packet{};
    for (int i = 0; i < 6; ++i) {
        packet[i] = 0xFF;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        // Pairs past the end of a text made mostly of colons are empty.
        const std::size_t start = std::min(2 * i, digits.size());
        // The mask keeps a signed result in one byte: "-F" gives -15, stored as 0xF1.
        packet[6 + i] = static_cast<std::uint8_t>(
            ParseHexByte(std::u16string_view(digits).substr(start, 2)) & 0xFF);
    }
    // Copies 1 to 15 follow the first one at byte 6, so the last ends at 6 + 6 * 16 = 102, the
    // packet's size.
    for (int copy = 1; copy < 16; ++copy) {
        std::memcpy(&packet[6 + 6 * copy], &packet[6], 6);
    }
    return packet;
}

bool SendMagicPacket(const MagicPacket& packet, UdpDestination destination) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(WAKE_ON_LAN_PORT);
    // Ports below 1024 need privileges here; the card ignores the source port.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        local.sin_port = 0;
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(destination.address);
    target.sin_port = htons(destination.port);
    const ssize_t sent = ::sendto(fd, packet.data(), packet.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    ::close(fd);
    // Anything but the full 102 bytes counts as not sent, including -1 from sendto.
    return sent == static_cast<ssize_t>(packet.size());
}

void WakeOnLanSender::SendWakeOnLan() {
    // Read at every call, so a MAC entered since the last wake is used. An empty or wrongly sized
    // text ends in the note instead.
    const auto packet = BuildMagicPacket(OpenClientKey().ReadString(u"RemoteMAC", u""));
    if (!packet) {
        prompter_.Ask(MSG_WOL_NOT_CONFIGURED, CLIENT_CAPTION, PromptButtons::Ok,
                      PromptIcon::Information);
        return;
    }
    SendMagicPacket(*packet, destination_);
}

}  // namespace zorva
