#pragma once
// Text data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ values in the byte
// form a program of either machine keeps it: 8-bit windows-1252 on the PC,
// UTF-16LE on the handheld, each with its terminating NUL. Pure functions,
// callable from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

enum class TextEncoding { Windows1252, Utf16Le };

// The name a store file records for its encoding, and back (false when the
// name is unknown).
std::string_view TextEncodingName(TextEncoding encoding);
bool ParseTextEncodingName(std::string_view name, TextEncoding& encoding);

// The text and one NUL character. Characters windows-1252 cannot hold
// become '?'.
std::vector<std::uint8_t> EncodeSzData(TextEncoding encoding, std::u16string_view text);

// The text up to the first NUL character; data without a terminator (or,
// in UTF-16, with an odd last byte) reads as if padded with zeros.
std::u16string DecodeSzData(TextEncoding encoding, std::span<const std::uint8_t> data);

// Each string with its NUL, then one more NUL.
std::vector<std::uint8_t> EncodeMultiSzData(TextEncoding encoding,
                                            const std::vector<std::u16string>& strings);

// The strings up to the first empty one (or the end of the data).
std::vector<std::u16string> DecodeMultiSzData(TextEncoding encoding,
                                              std::span<const std::uint8_t> data);

}  // namespace zorva
