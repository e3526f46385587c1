#include "player/Checksum.h"

#include <cstring>

namespace zorva {
namespace {

constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ULL;

// Every input bit reaches every output bit (the finaliser of SplitMix64).
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

}  // namespace

std::uint64_t Checksum64(std::string_view bytes, std::uint64_t seed) {
    // Eight bytes a step: a million cache records are checked at a restart.
    std::uint64_t hash = Mix(seed ^ (bytes.size() * MULTIPLIER));
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = Mix(hash ^ word) * MULTIPLIER;
    }
    std::uint64_t last = 0;
    if (i < bytes.size())
        std::memcpy(&last, bytes.data() + i, bytes.size() - i);
    return Mix(hash ^ last ^ (std::uint64_t{bytes.size() - i} << 56));
}

}  // namespace zorva
