/*
 * Turns zorvactl's command line into CtlOptions through the shared CLI parser, then checks each
 * numeric or address value against its range. The first non-option word becomes the command and
 * the rest its arguments. ParseNumber and ParseDestination also serve other callers, such as the
 * numeric arguments of commands.
 */
#include "tools/zorvactl/CtlOptions.h"

#include <arpa/inet.h>

#include <charconv>

#include "tools/cli/CommandLine.h"

namespace zorva {

// Decimal only: from_chars accepts no "0x", no leading "+" and no blanks, and the rest == end test
// refuses trailing characters, so "0x10" stops after "0" and is refused. "-1" parses but then
// fails the minimum check.
std::optional<std::int64_t> ParseNumber(const std::string& text, std::int64_t minimum,
                                        std::int64_t maximum) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::optional<UdpDestination> ParseDestination(const std::string& text) {
    // The last colon splits address from port, and without a colon there is no port, so the text
    // is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    in_addr address{};
    // inet_pton with AF_INET accepts only a dotted IPv4 address.
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &address) != 1) {
        return std::nullopt;
    }
    const auto port = ParseNumber(text.substr(colon + 1), 1, 65535);
    if (!port) {
        return std::nullopt;
    }
    return UdpDestination{ntohl(address.s_addr), static_cast<std::uint16_t>(*port)};
}

bool ParseCtlOptions(const std::vector<std::string>& arguments, CtlOptions& options,
                     std::string& error) {
    // The second member marks options that take a value; help and version come back from
    // ParseCliLine as their own flags.
    static const std::vector<CliOption> known = {
        {"host", true},    {"port", true}, {"registry", true},
        {"timeout", true}, {"to", true},   {"json", false},
    };
    const CliLine line = ParseCliLine(arguments, known);
    error = line.error;
    if (!error.empty())
        return false;
    options.help = line.help;
    options.version = line.version;
    options.json = line.Has("json");
    if (const auto host = line.Value("host"))
        options.host = *host;
    if (const auto registry = line.Value("registry"))
        options.registry = *registry;
    // Each value is checked as it is read, and the first bad one ends the parse with its message,
    // leaving earlier fields already set.
    if (const auto value = line.Value("port")) {
        const auto port = ParseNumber(*value, 1, 65535);
        if (!port) {
            error = "--port nimmt eine Zahl von 1 bis 65535, nicht " + CliQuoted(*value);
            return false;
        }
        options.port = static_cast<std::uint16_t>(*port);
    }
    // The timeout is whole seconds from 1 to 3600.
    if (const auto value = line.Value("timeout")) {
        const auto seconds = ParseNumber(*value, 1, 3600);
        if (!seconds) {
            error = "--timeout nimmt ganze Sekunden von 1 bis 3600, nicht " + CliQuoted(*value);
            return false;
        }
        options.timeout = std::chrono::seconds(*seconds);
    }
    if (const auto value = line.Value("to")) {
        options.wakeTo = ParseDestination(*value);
        if (!options.wakeTo) {
            error = "--to nimmt ADRESSE:PORT mit einer IPv4-Adresse in Punktschreibweise, nicht " +
                    CliQuoted(*value);
            return false;
        }
    }
    // Without a word the command stays empty, and RunZorvactl reports that no command was given.
    if (!line.words.empty()) {
        options.command = line.words.front();
        options.arguments.assign(line.words.begin() + 1, line.words.end());
    }
    return true;
}

}  // namespace zorva
