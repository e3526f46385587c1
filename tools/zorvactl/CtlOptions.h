#pragma once
// zorvactl's command line, parsed without side effects.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/WakeOnLan.h"

namespace zorva {

inline constexpr std::chrono::seconds DEFAULT_CTL_TIMEOUT{10};

struct CtlOptions {
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::optional<std::string> registry;
    std::optional<UdpDestination> wakeTo;
    std::chrono::seconds timeout = DEFAULT_CTL_TIMEOUT;
    bool json = false;
    bool help = false;
    bool version = false;
    std::string command;
    std::vector<std::string> arguments;
};

// Options may stand before or after the command. False with `error` set on
// an unknown option, a missing or malformed value.
bool ParseCtlOptions(const std::vector<std::string>& arguments, CtlOptions& options,
                     std::string& error);

// "ADDR:PORT" with a dotted IPv4 address.
std::optional<UdpDestination> ParseDestination(const std::string& text);

// A whole decimal number in [minimum, maximum].
std::optional<std::int64_t> ParseNumber(const std::string& text, std::int64_t minimum,
                                        std::int64_t maximum);

}  // namespace zorva
