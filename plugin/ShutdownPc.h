#pragma once
// The notice shown with a shutdown or restart that a client asked for.

#include <chrono>
#include <cstdint>
#include <string>

namespace zorva {

inline constexpr std::chrono::seconds SHUTDOWN_DELAY{10};

// "Der Winamp-Zorva Client <name>:<port> hat den Befehl zum <Neu starten |
// Herunterfahren> des PCs gegeben."
std::string FormatShutdownNotice(const std::string& peerName, std::uint16_t peerPort, bool restart);

}  // namespace zorva
