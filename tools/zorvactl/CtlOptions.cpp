#include "tools/zorvactl/CtlOptions.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>

namespace zorva {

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
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    in_addr address{};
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
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "-h" || word == "--help") {
            options.help = true;
            continue;
        }
        if (word == "--version") {
            options.version = true;
            continue;
        }
        if (word == "--json") {
            options.json = true;
            continue;
        }
        if (word.size() > 1 && word[0] == '-' &&
            (word[1] == '-' || !std::isdigit(static_cast<unsigned char>(word[1])))) {
            if (word != "--host" && word != "--port" && word != "--registry" && word != "--to" &&
                word != "--timeout") {
                error = "unknown option " + word;
                return false;
            }
            if (i + 1 == arguments.size()) {
                error = word + " needs a value";
                return false;
            }
            const std::string& value = arguments[++i];
            if (word == "--host") {
                options.host = value;
            } else if (word == "--registry") {
                options.registry = value;
            } else if (word == "--port") {
                const auto port = ParseNumber(value, 1, 65535);
                if (!port) {
                    error = "--port takes a number from 1 to 65535, not " + value;
                    return false;
                }
                options.port = static_cast<std::uint16_t>(*port);
            } else if (word == "--timeout") {
                const auto seconds = ParseNumber(value, 1, 3600);
                if (!seconds) {
                    error = "--timeout takes whole seconds from 1 to 3600, not " + value;
                    return false;
                }
                options.timeout = std::chrono::seconds(*seconds);
            } else {
                options.wakeTo = ParseDestination(value);
                if (!options.wakeTo) {
                    error = "--to takes ADDRESS:PORT with a dotted IPv4 address, not " + value;
                    return false;
                }
            }
            continue;
        }
        if (options.command.empty()) {
            options.command = word;
        } else {
            options.arguments.push_back(word);
        }
    }
    return true;
}

}  // namespace zorva
