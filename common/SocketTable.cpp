/*
 * Parses the kernel's text tables of TCP sockets into SocketRow values. ReadTable loads a whole
 * file, and ParseSocketTable splits it into lines and each line into whitespace-separated fields.
 * ParseEndpoint turns the hex address:port fields into an IPv4 address and a port, and rejects
 * IPv6 ends that are not IPv4-mapped. Any line that fails to parse, the heading included, is
 * skipped without error. ReadSocketTables joins the rows of tcp and tcp6.
 */
#include "common/SocketTable.h"

#include <arpa/inet.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace zorva {
namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    // Runs of spaces and tabs count as one separator; after the last field find_first_of gives
    // npos, substr takes the rest of the line, and the loop ends.
    while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", at);
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be consumed, so "12x" fails, and so does a value too large for Number.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "0100007F:0FD4" (IPv4) or 32 hex digits and a port (IPv6). The kernel
// prints each 32-bit word of the address as it lies in memory, so a word
// read back equals the network-order value.
bool ParseEndpoint(std::string_view text, std::uint32_t& address, std::uint16_t& port) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !ParseNumber(text.substr(colon + 1), port, 16))
        return false;
    const std::string_view hex = text.substr(0, colon);
    if (hex.size() == 8)
        return ParseNumber(hex, address, 16);
    if (hex.size() != 32)
        return false;
    std::uint32_t words[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!ParseNumber(hex.substr(static_cast<std::size_t>(i) * 8, 8), words[i], 16))
            return false;
    }
    // Only ::ffff:a.b.c.d, an IPv4 peer on an IPv6 socket.
    if (words[0] != 0 || words[1] != 0 || words[2] != htonl(0x0000FFFF))
        return false;
    address = words[3];
    return true;
}

std::string ReadTable(const char* path) {
    // A file that cannot be opened yields empty text and therefore no rows.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<SocketRow> ParseSocketTable(std::string_view table) {
    // Column positions within a row; column 0 is the row's slot number.
    constexpr std::size_t LOCAL = 1, REMOTE = 2, UID = 7, INODE = 9;
    std::vector<SocketRow> rows;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        const std::vector<std::string_view> fields = Fields(line);
        // Blank lines and short lines are dropped here; the heading passes this check but fails at
        // ParseEndpoint.
        if (fields.size() <= UID)
            continue;
        SocketRow row;
        if (!ParseEndpoint(fields[LOCAL], row.localAddress, row.localPort) ||
            !ParseEndpoint(fields[REMOTE], row.remoteAddress, row.remotePort) ||
            !ParseNumber(fields[UID], row.uid, 10))
            continue;
        // The inode column is optional: a row that stops before it keeps inode 0.
        if (fields.size() > INODE && !ParseNumber(fields[INODE], row.inode, 10))
            continue;
        rows.push_back(row);
    }
    return rows;
}

std::vector<SocketRow> ReadSocketTables() {
    std::vector<SocketRow> rows = ParseSocketTable(ReadTable("/proc/net/tcp"));
    const std::vector<SocketRow> more = ParseSocketTable(ReadTable("/proc/net/tcp6"));
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

}  // namespace zorva
