#pragma once
// The notice shown with a shutdown or restart that a client asked for.

#include <chrono>
#include <cstdint>
#include <string>

#include "plugin/ServerEnvironment.h"

namespace zorva {

inline constexpr std::chrono::seconds SHUTDOWN_DELAY{10};

// "Der Winamp-Zorva Client <name>:<port> hat den Befehl zum <Neu starten |
// Herunterfahren> des PCs gegeben."
std::string FormatShutdownNotice(const std::string& peerName, std::uint16_t peerPort, bool restart);

// Shuts the PC down or restarts it for the client `peerName`:`peerPort`,
// writing the one-time start entry first when asked. Ignored without the
// right to do it. Runs on a worker thread of the plug-in.
void ShutdownPcFor(const ServerEnvironment& env, const std::string& peerName, std::uint16_t peerPort,
                   bool restart, bool startPlayerAfterRestart);

}  // namespace zorva
