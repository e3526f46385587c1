#pragma once

#include <cstdint>
#include <string>

namespace zorva {

// "m:ss", or "h:mm:ss" from one hour on; negative counts as 0.
std::string FormatDuration(std::int64_t ms);

}  // namespace zorva
