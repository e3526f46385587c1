#pragma once
// How the plug-in and the launcher read the one connection each serves. A
// read waits RECEIVE_TIMEOUT; after a time-out the next read follows
// TIMEOUT_RETRY later, so a silent client never keeps the loop from looking
// at its running flag.

#include <chrono>

namespace zorva {

inline constexpr std::chrono::seconds RECEIVE_TIMEOUT{5};  // whole seconds, as the socket takes it
inline constexpr std::chrono::milliseconds TIMEOUT_RETRY{20};

}  // namespace zorva
