/*
 * Reads and writes 16- and 32-bit unsigned integers least significant byte first through byte
 * pointers; callers must supply at least two or four accessible bytes.
 */
#pragma once
// Little-endian integers, as both the wire and REG_DWORD values store them.

#include <array>
#include <cstdint>

namespace zorva {

inline std::uint16_t ReadLittleEndian16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

inline std::uint32_t ReadLittleEndian32(const std::uint8_t* in) {
    // Each byte is widened to 32 bits before shifting, so a top byte of 0x80 or more never shifts
    // through int.
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

inline void WriteLittleEndian16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteLittleEndian32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::array<std::uint8_t, 4> LittleEndian32Bytes(std::uint32_t value) {
    // For example, 0x11223344 gives {0x44, 0x33, 0x22, 0x11}.
    std::array<std::uint8_t, 4> bytes{};
    WriteLittleEndian32(bytes.data(), value);
    return bytes;
}

}  // namespace zorva
