/*
 * Renders a RegistryValue in the three forms zorva-reg prints: list lines, bare `get` data and
 * .reg-style export lines. Texts are decoded from the store's encoding into UTF-16 and then to
 * UTF-8 by the Text and Strings helpers. A value counts as a number only when it is REG_DWORD with
 * exactly four bytes; other data falls through to hex bytes, and export also checks that
 * re-encoding the decoded text reproduces the stored bytes before writing it as text.
 */
#include "tools/zorva-reg/RegOutput.h"

#include <cstdio>
#include <vector>

#include "protocol/AnsiText.h"
#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

std::string Hex(std::uint32_t number, int width) {
    char buffer[16];
    // "%0*x" pads to `width` lowercase hex digits: Hex(0x1f, 2) gives "1f", Hex(5, 8) gives
    // "00000005", and width 1 adds no padding, so type 7 gives "7".
    std::snprintf(buffer, sizeof buffer, "%0*x", width, number);
    return buffer;
}

// Two hex digits per byte with the separator only between bytes: {0x01, 0xab} with ',' gives
// "01,ab", and no bytes give an empty string.
std::string HexBytes(const std::vector<std::uint8_t>& data, char separator) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0)
            out += separator;
        out += Hex(data[i], 2);
    }
    return out;
}

// A REG_DWORD of any other size is not read as a number, so ListData and GetData show it as hex
// and ExportLine writes it as hex(4).
bool IsDword(const RegistryValue& value) {
    return value.type == REG_DWORD && value.data.size() == 4;
}

bool IsText(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

std::string Text(const RegistryValue& value, TextEncoding encoding) {
    return Utf16ToUtf8(DecodeSzData(encoding, value.data));
}

std::vector<std::string> Strings(const RegistryValue& value, TextEncoding encoding) {
    std::vector<std::string> strings;
    for (const std::u16string& s : DecodeMultiSzData(encoding, value.data))
        strings.push_back(Utf16ToUtf8(s));
    return strings;
}

// Control characters as escapes; with `quoted`, also backslash and quote.
std::string Escape(const std::string& text, bool quoted) {
    // Bytes 0x80 and above are copied unchanged, so multi-byte UTF-8 sequences stay intact; e.g.
    // byte 0x01 becomes "\x01" and DEL becomes "\x7f".
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (quoted && (c == '\\' || c == '"')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x" + Hex(u, 2);
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(const std::string& text) {
    return '"' + Escape(text, true) + '"';
}

// Whether the text form writes back exactly these bytes.
bool TextRoundTrips(const RegistryValue& value, TextEncoding encoding) {
    // Decodes, re-encodes and compares with the stored bytes, so any byte the decoding drops or
    // alters makes the text form unusable; types other than the three text ones always return
    // false.
    if (IsText(value.type))
        return EncodeSzData(encoding, DecodeSzData(encoding, value.data)) == value.data;
    if (value.type == REG_MULTI_SZ)
        return EncodeMultiSzData(encoding, DecodeMultiSzData(encoding, value.data)) == value.data;
    return false;
}

}  // namespace

std::string TypeName(std::uint32_t type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        default:
            // e.g. type 11 gives "REG_TYPE_11".
            return "REG_TYPE_" + std::to_string(type);
    }
}

std::string ListData(const RegistryValue& value, TextEncoding encoding) {
    // The size check comes before the text checks, so a malformed DWORD reaches the hex fallback
    // at the end, as do REG_BINARY and REG_NONE.
    if (IsDword(value))
        return std::to_string(ReadLittleEndian32(value.data.data()));
    if (IsText(value.type))
        return Escape(Text(value, encoding), false);
    if (value.type == REG_MULTI_SZ) {
        std::string joined;
        for (const std::string& s : Strings(value, encoding))
            joined += (joined.empty() ? "" : "\\0") + Escape(s, false);
        return joined;
    }
    return HexBytes(value.data, ' ');
}

std::string ListLine(const RegistryValue& value, TextEncoding encoding) {
    // The unnamed value is the key's default value.
    const std::string name = value.name.empty() ? "(Default)" : Escape(value.name, false);
    return name + '\t' + TypeName(value.type) + '\t' + ListData(value, encoding);
}

std::string GetData(const RegistryValue& value, TextEncoding encoding) {
    if (IsDword(value))
        return std::to_string(ReadLittleEndian32(value.data.data())) + '\n';
    if (IsText(value.type))
        return Text(value, encoding) + '\n';
    if (value.type == REG_MULTI_SZ) {
        std::string lines;
        for (const std::string& s : Strings(value, encoding))
            lines += s + '\n';
        return lines;
    }
    return HexBytes(value.data, ' ') + '\n';
}

// Order matters: four-byte DWORDs and binaries are written directly, texts only when they
// round-trip, and everything else, including a REG_MULTI_SZ that fails the check, as hex(type).
std::string ExportLine(const RegistryValue& value, TextEncoding encoding) {
    std::string line = value.name.empty() ? "@" : Quoted(value.name);
    line += '=';
    if (IsDword(value))
        return line + "dword:" + Hex(ReadLittleEndian32(value.data.data()), 8);
    if (value.type == REG_BINARY)
        return line + "hex:" + HexBytes(value.data, ',');
    if (TextRoundTrips(value, encoding)) {
        if (value.type == REG_SZ)
            return line + Quoted(Text(value, encoding));
        if (value.type == REG_EXPAND_SZ)
            return line + "expand_sz:" + Quoted(Text(value, encoding));
        // Only REG_MULTI_SZ reaches this point, since TextRoundTrips is true for no other
        // remaining type.
        std::string strings;
        for (const std::string& s : Strings(value, encoding))
            strings += (strings.empty() ? "" : ",") + Quoted(s);
        return line + "multi_sz:" + strings;
    }
    // The type code is written in hex without padding: a three-byte REG_DWORD gives "hex(4):"
    // followed by its bytes.
    return line + "hex(" + Hex(value.type, 1) + "):" + HexBytes(value.data, ',');
}

}  // namespace zorva
