#pragma once

#include <string>

namespace zorva {

// The host name's first label, as GetComputerName gives a computer name;
// empty on failure.
std::string GetComputerName();

}  // namespace zorva
