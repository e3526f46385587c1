#pragma once
// The soak phases: what hostile or unlucky peers do to the plug-in and the
// launcher. Each returns how many rounds behaved as they must; the caller
// checks the target's descriptors, threads and memory afterwards.

#include <chrono>
#include <cstdint>
#include <string>

namespace zorva::soak {

struct PhaseCounts {
    int connectCycles;
    int burstCommands;
    int refusedPeers;
    int silentClients;
    int halfHeaders;
    int vanishing;
};

inline constexpr PhaseCounts FULL_COUNTS{2000, 100000, 1000, 100, 500, 200};
inline constexpr PhaseCounts SHORT_COUNTS{200, 10000, 100, 10, 50, 20};

// A silent client this long outlasts the programs' 5 s receive time-out.
inline constexpr std::chrono::milliseconds LONG_SILENCE{6000};
inline constexpr std::chrono::milliseconds SHORT_SILENCE{200};

struct PhaseResult {
    int done = 0;         // rounds that behaved as they must
    std::string failure;  // the first misbehaviour, empty when none
};

// The plug-in: greeted connect cycles, a command burst whose last volume
// must come back in a status record, silent and half-command clients, and
// clients that vanish while the playlist streams.
PhaseResult PluginConnectCycles(std::uint16_t port, int count);
PhaseResult PluginBurst(std::uint16_t port, int count);
PhaseResult PluginRefused(std::uint16_t port, int count);  // a plug-in that admits nobody here
PhaseResult PluginSilent(std::uint16_t port, int count);
PhaseResult PluginHalfCommands(std::uint16_t port, int count);
PhaseResult PluginVanishing(std::uint16_t port, int count);
// A fresh client is greeted.
bool PluginServes(std::uint16_t port);

// The launcher, which admits no peer here to start the player.
PhaseResult LauncherConnectCycles(std::uint16_t port, int count);
PhaseResult LauncherBurst(std::uint16_t port, int count);
PhaseResult LauncherRefused(std::uint16_t port, int count);
PhaseResult LauncherSilent(std::uint16_t port, int count);
PhaseResult LauncherHalfHeaders(std::uint16_t port, int count);
PhaseResult LauncherVanishing(std::uint16_t port, int count);
// A fresh peer is read and refused its start request.
bool LauncherServes(std::uint16_t port);

}  // namespace zorva::soak
