#pragma once
// A 32-bit millisecond tick that wraps, as GetTickCount gives it.

#include <cstdint>

namespace zorva {

std::uint32_t GetTickCount();

// Milliseconds from `earlier` to `now` across a wrap.
constexpr std::uint32_t TickDifference(std::uint32_t now, std::uint32_t earlier) {
    return now - earlier;
}

}  // namespace zorva
