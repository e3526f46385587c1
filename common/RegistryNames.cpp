#include "common/RegistryNames.h"

#include "protocol/AnsiText.h"

namespace zorva {
namespace {

char16_t FoldUnit(char16_t c) {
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

}  // namespace

std::string FoldName(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 0x20);
        return out;
    }
    std::u16string wide = Utf8ToUtf16(utf8);
    for (char16_t& c : wide)
        c = FoldUnit(c);
    return Utf16ToUtf8(wide);
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start)
            segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string NormalizeKeyPath(std::string_view path) {
    std::string joined;
    for (const std::string& segment : SplitKeyPath(path)) {
        if (!joined.empty())
            joined += '\\';
        joined += segment;
    }
    return joined;
}

}  // namespace zorva
