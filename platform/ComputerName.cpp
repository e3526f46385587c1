/*
 * Returns gethostname's text cut at the first dot, so "box.lan" becomes "box"; empty on failure.
 */
#include "platform/ComputerName.h"

#include <unistd.h>

#include <array>

namespace zorva {

std::string GetComputerName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return {};
    std::string text(name.data());
    return text.substr(0, text.find('.'));
}

}  // namespace zorva
