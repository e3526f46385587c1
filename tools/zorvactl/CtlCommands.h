#pragma once
// zorvactl's commands. The whole program is RunZorvactl so tests can drive it
// in-process; main only wires the streams and the interrupt.

#include <iosfwd>
#include <string>
#include <vector>

namespace zorva {

struct CtlInterrupt;

inline constexpr int CTL_EXIT_OK = 0;
inline constexpr int CTL_EXIT_NO_CONNECTION = 1;  // connect failed, lost, or a send failed
inline constexpr int CTL_EXIT_USAGE = 2;
inline constexpr int CTL_EXIT_REFUSED = 3;         // the plug-in refused this host
inline constexpr int CTL_EXIT_TIMEOUT = 4;         // no greeting, status or playlist in time
inline constexpr int CTL_EXIT_NOT_CONFIGURED = 5;  // wake without a usable "RemoteMAC"

// `interrupt` ends `watch` (and any wait) once requested.
int RunZorvactl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                CtlInterrupt* interrupt = nullptr);

std::string ZorvactlUsage();

}  // namespace zorva
