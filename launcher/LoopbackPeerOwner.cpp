#include "launcher/LoopbackPeerOwner.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorva {
namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", at);
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

template <typename Number>
bool ParseHex(std::string_view text, Number& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "0100007F:0FD4" (IPv4) or 32 hex digits and a port (IPv6). The kernel
// prints each 32-bit word of the address as it lies in memory, so a word
// read back equals the network-order value.
bool ParseEndpoint(std::string_view text, std::uint32_t& address, std::uint16_t& port) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !ParseHex(text.substr(colon + 1), port))
        return false;
    const std::string_view hex = text.substr(0, colon);
    if (hex.size() == 8)
        return ParseHex(hex, address);
    if (hex.size() != 32)
        return false;
    std::uint32_t words[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!ParseHex(hex.substr(static_cast<std::size_t>(i) * 8, 8), words[i]))
            return false;
    }
    // Only ::ffff:a.b.c.d, an IPv4 peer on an IPv6 socket.
    if (words[0] != 0 || words[1] != 0 || words[2] != htonl(0x0000FFFF))
        return false;
    address = words[3];
    return true;
}

std::string ReadTable(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::uint32_t> FindSocketOwner(std::string_view table, TcpPeer peer,
                                             std::uint16_t serverPort) {
    constexpr std::size_t LOCAL = 1, REMOTE = 2, UID = 7;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() <= UID)
            continue;
        std::uint32_t localAddress = 0, remoteAddress = 0, uid = 0;
        std::uint16_t localPort = 0, remotePort = 0;
        if (!ParseEndpoint(fields[LOCAL], localAddress, localPort) ||
            !ParseEndpoint(fields[REMOTE], remoteAddress, remotePort) ||
            std::from_chars(fields[UID].data(), fields[UID].data() + fields[UID].size(), uid).ec !=
                std::errc())
            continue;
        if (localAddress == peer.addressNetworkOrder && localPort == peer.port &&
            remotePort == serverPort)
            return uid;
    }
    return std::nullopt;
}

bool IsPeerOfThisUser(TcpPeer peer, std::uint16_t serverPort) {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        if (const auto owner = FindSocketOwner(ReadTable(path), peer, serverPort))
            return *owner == static_cast<std::uint32_t>(::geteuid());
    }
    return false;
}

}  // namespace zorva
