#include "protocol/AnsiText.h"

#include <array>
#include <cstdint>

namespace zorva {
namespace {

// 0x80..0x9F of windows-1252; 0 marks the five unassigned bytes, which map
// to the C1 control of the same number as Windows' own converter does.
constexpr std::array<char16_t, 32> HIGH_CONTROLS = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ToUtf16(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F && HIGH_CONTROLS[c - 0x80] != 0)
        return HIGH_CONTROLS[c - 0x80];
    return c;
}

char FromCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < HIGH_CONTROLS.size(); ++i) {
        if (HIGH_CONTROLS[i] == cp)
            return static_cast<char>(0x80 + i);
        if (HIGH_CONTROLS[i] == 0 && cp == 0x80 + i)
            return static_cast<char>(cp);
    }
    return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at the start of `in` and its code
// point; 0 when the first byte begins none (cut short included). Only the
// shortest form, and only scalar values: an overlong form would smuggle a
// character past a byte check, a surrogate would pair with its neighbour once
// the text is UTF-16.
std::size_t NextCodePoint(std::string_view in, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(in[0]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || static_cast<std::size_t>(extra) >= in.size())
        return 0;
    cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(in[static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    constexpr char32_t SHORTEST[] = {0, 0x80, 0x800, 0x10000};
    if (cp < SHORTEST[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return static_cast<std::size_t>(extra) + 1;
}

// Decodes UTF-8; a malformed byte becomes U+FFFD and decoding goes on.
template <typename Sink>
void DecodeUtf8(std::string_view in, Sink sink) {
    std::size_t i = 0;
    while (i < in.size()) {
        char32_t cp = 0;
        const std::size_t length = NextCodePoint(in.substr(i), cp);
        if (length == 0) {
            sink(U'\xFFFD');
            ++i;
            continue;
        }
        sink(cp);
        i += length;
    }
}

template <typename Sink>
void DecodeUtf16(std::u16string_view in, Sink sink) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        sink(c);
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        out += ToUtf16(static_cast<unsigned char>(c));
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    DecodeUtf16(text, [&](char32_t cp) { out += FromCodePoint(cp); });
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        AppendUtf8(out, ToUtf16(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    DecodeUtf8(utf8, [&](char32_t cp) { out += FromCodePoint(cp); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    DecodeUtf16(text, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    DecodeUtf8(utf8, [&](char32_t cp) { AppendUtf16(out, cp); });
    return out;
}

std::size_t ValidUtf8Prefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII needs no decoding, and most text is.
        if ((static_cast<unsigned char>(text[i]) & 0x80) == 0) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = NextCodePoint(text.substr(i), cp);
        if (length == 0)
            return i;
        i += length;
    }
    return i;
}

bool IsValidUtf8(std::string_view text) {
    return ValidUtf8Prefix(text) == text.size();
}

char16_t FoldCase(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)  // À..Þ without ×
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x178)  // Ÿ pairs with ÿ of Latin-1
        return 0xFF;
    // Latin Extended-A: upper/lower pairs, even-first up to ķ, odd-first from
    // Ĺ to ň, even-first again from Ŋ to ŷ, odd-first from Ź to ž. İ, ı, ĸ,
    // ŉ and ſ have no simple partner here and stay.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
    // Greek
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return static_cast<char16_t>(c + 0x25);
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return static_cast<char16_t>(c + 0x3F);
    // Cyrillic
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    return c;
}

std::string LowerAnsi(std::string_view ansi) {
    // Every capital of the code page has its small letter in it too, so the
    // fold never leaves the code page.
    std::string lower;
    lower.reserve(ansi.size());
    for (char c : ansi)
        lower += FromCodePoint(FoldCase(ToUtf16(static_cast<unsigned char>(c))));
    return lower;
}

}  // namespace zorva
