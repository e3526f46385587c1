#pragma once
// A fast 64-bit hash of bytes, for finding paths in the tag cache and for
// telling a damaged record or list from a sound one. Not for security: it
// only has to notice accidents. Free function; any thread.

#include <cstdint>
#include <string_view>

namespace zorva {

std::uint64_t Checksum64(std::string_view bytes, std::uint64_t seed = 0);

}  // namespace zorva
