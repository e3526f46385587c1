#pragma once
// Turns the type and data arguments of `zorva-reg set` into a value's type
// code and raw bytes. Pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/RegistryText.h"

namespace zorva {

// dword, sz, expand_sz, multi_sz, binary, or their REG_ spellings, any case.
std::optional<std::uint32_t> ParseTypeName(std::string_view text);

// Decimal or 0x hex, 0 to 4294967295, nothing else around it.
std::optional<std::uint32_t> ParseDword(std::string_view text);

// Hex digit pairs; blanks, commas and colons between bytes are allowed.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text);

struct EncodedData {
    std::vector<std::uint8_t> bytes;
    std::string error;   // non-empty: the arguments do not fit the type
    bool lossy = false;  // some characters were stored as '?'
};

// The value's bytes from its DATA arguments (UTF-8), texts in `encoding`.
EncodedData EncodeArguments(std::uint32_t type, TextEncoding encoding,
                            const std::vector<std::string>& data);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace zorva
