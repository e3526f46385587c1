/*
 * Converts between UTF-16 text and the stored bytes of string registry values in either encoding.
 * Two private helpers do the work: Characters turns raw bytes into UTF-16 units, and
 * AppendCharacters writes one string and its terminator. The public encoders and decoders are thin
 * loops over them. The multi-string form chains terminated strings and closes the list with an
 * empty one. The encoding-name pair maps the enum to and from two fixed strings.
 */
#include "common/RegistryText.h"

#include "protocol/AnsiText.h"

namespace zorva {
namespace {

// The data as characters, zero-padded to whole characters.
std::u16string Characters(TextEncoding encoding, std::span<const std::uint8_t> data) {
    if (encoding == TextEncoding::Windows1252)
        return AnsiToUtf16(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    // Rounding up gives an odd trailing byte its own unit with a high byte of 0, so bytes 41 00 42
    // read as u'A', u'B'.
    std::u16string units((data.size() + 1) / 2, u'\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        units[i / 2] = static_cast<char16_t>(units[i / 2] | (data[i] << (8 * (i % 2))));
    return units;
}

void AppendCharacters(TextEncoding encoding, std::u16string_view text,
                      std::vector<std::uint8_t>& out) {
    if (encoding == TextEncoding::Windows1252) {
        for (char c : Utf16ToAnsi(text))
            out.push_back(static_cast<std::uint8_t>(c));
        // In the 8-bit form one zero byte terminates the string.
        out.push_back(0);
        return;
    }
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // In UTF-16LE the terminator is a whole zero unit, two bytes.
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

std::string_view TextEncodingName(TextEncoding encoding) {
    // Any encoding other than Utf16Le is named windows-1252.
    return encoding == TextEncoding::Utf16Le ? "utf-16le" : "windows-1252";
}

bool ParseTextEncodingName(std::string_view name, TextEncoding& encoding) {
    if (name == "windows-1252")
        encoding = TextEncoding::Windows1252;
    else if (name == "utf-16le")
        encoding = TextEncoding::Utf16Le;
    else
        return false;
    return true;
}

std::vector<std::uint8_t> EncodeSzData(TextEncoding encoding, std::u16string_view text) {
    std::vector<std::uint8_t> out;
    AppendCharacters(encoding, text, out);
    return out;
}

std::u16string DecodeSzData(TextEncoding encoding, std::span<const std::uint8_t> data) {
    std::u16string text = Characters(encoding, data);
    // Without a NUL the whole decoded text is kept.
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return text;
}

std::vector<std::uint8_t> EncodeMultiSzData(TextEncoding encoding,
                                            const std::vector<std::u16string>& strings) {
    std::vector<std::uint8_t> out;
    for (const std::u16string& s : strings)
        AppendCharacters(encoding, s, out);
    // An empty string adds only its terminator, so {"a"} in windows-1252 becomes 61 00 00, and an
    // empty list becomes a lone terminator.
    AppendCharacters(encoding, u"", out);
    return out;
}

std::vector<std::u16string> DecodeMultiSzData(TextEncoding encoding,
                                              std::span<const std::uint8_t> data) {
    const std::u16string all = Characters(encoding, data);
    std::vector<std::u16string> strings;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find(u'\0', start);
        if (end == std::u16string::npos)
            end = all.size();
        // An empty string ends the list, so "a\0\0b\0" decodes to {"a"} alone.
        if (end == start)
            break;
        strings.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return strings;
}

}  // namespace zorva
