#pragma once

#include <chrono>
#include <string>

namespace zorva {

// "m:ss", or "h:mm:ss" from one hour on; negative counts as 0.
std::string FormatDuration(std::chrono::milliseconds duration);

}  // namespace zorva
