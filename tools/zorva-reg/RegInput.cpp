/*
 * Turns zorva-reg's text arguments into registry value types and stored bytes. ParseTypeName maps
 * a type name to a REG_ constant, while ParseDword and ParseHexBytes parse numbers and hex bytes.
 * EncodeArguments uses these per type and returns an EncodedData holding bytes, an error message
 * and a lossy flag. Text types go through UTF-16 and the given TextEncoding, and lossiness is
 * found by decoding the bytes again and comparing.
 */
#include "tools/zorva-reg/RegInput.h"

#include <charconv>

#include "common/HexDigit.h"
#include "common/RegistryNames.h"
#include "common/RegistryStore.h"
#include "protocol/AnsiText.h"
#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

EncodedData Failure(std::string message) {
    EncodedData result;
    result.error = std::move(message);
    return result;
}

}  // namespace

std::optional<std::uint32_t> ParseTypeName(std::string_view text) {
    std::string name = FoldName(text);
    // Drops a leading "reg_" from the folded name, so REG_SZ and sz match alike.
    if (name.rfind("reg_", 0) == 0)
        name.erase(0, 4);
    if (name == "dword")
        return REG_DWORD;
    if (name == "sz")
        return REG_SZ;
    if (name == "expand_sz")
        return REG_EXPAND_SZ;
    if (name == "multi_sz")
        return REG_MULTI_SZ;
    if (name == "binary")
        return REG_BINARY;
    return std::nullopt;
}

std::optional<std::uint32_t> ParseDword(std::string_view text) {
    int base = 10;
    // 0x counts as a prefix only when digits follow, so "0x" alone stays base 10 and fails on the
    // x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || HexDigitValue(text[0]) < 0)  // from_chars would take a sign
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Trailing characters, or a value above 4294967295 (out of range), give nullopt.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Separators may stand only between pairs: "0102ff" and "01 02:ff" both give 1, 2, 255, while "0
// 1" fails. Empty text gives an empty list.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == ':') {
            if (high >= 0)
                return std::nullopt;  // a lone digit
            continue;
        }
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

EncodedData EncodeArguments(std::uint32_t type, TextEncoding encoding,
                            const std::vector<std::string>& data) {
    if (type == REG_BINARY) {
        std::string joined;
        // Arguments are joined with spaces, so "01" "02ff" parse as one list, while a pair split
        // across arguments, as in "0" "1", fails.
        for (const std::string& part : data)
            joined += part + ' ';
        const auto bytes = ParseHexBytes(joined);
        if (!bytes)
            return Failure("binary braucht Paare von Hex-Ziffern, etwa \"01 02 ff\"");
        return {*bytes, {}, false};
    }
    if (type == REG_MULTI_SZ) {
        std::vector<std::u16string> strings;
        // An empty string is rejected. No arguments at all give an empty list.
        for (const std::string& part : data) {
            if (part.empty())
                return Failure("multi_sz-Texte dürfen nicht leer sein");
            strings.push_back(Utf8ToUtf16(part));
        }
        EncodedData result{EncodeMultiSzData(encoding, strings), {}, false};
        result.lossy = DecodeMultiSzData(encoding, result.bytes) != strings;
        return result;
    }
    // dword, sz and expand_sz take exactly one argument.
    if (data.size() != 1)
        return Failure("dieser Typ nimmt genau ein DATEN-Argument");
    if (type == REG_DWORD) {
        const auto number = ParseDword(data[0]);
        if (!number)
            return Failure("\"" + data[0] + "\" ist keine Zahl von 0 bis 4294967295");
        // Stored as 4 little-endian bytes: 258 becomes 02 01 00 00.
        const auto bytes = LittleEndian32Bytes(*number);
        return {{bytes.begin(), bytes.end()}, {}, false};
    }
    // sz and expand_sz both end here and are stored as one string.
    const std::u16string text = Utf8ToUtf16(data[0]);
    EncodedData result{EncodeSzData(encoding, text), {}, false};
    result.lossy = DecodeSzData(encoding, result.bytes) != text;
    return result;
}

// Text counts as UTF-8 only when converting it to UTF-16 and back returns identical bytes.
bool IsUtf8(std::string_view text) {
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

}  // namespace zorva
