/*
 * Lower-cases names and tidies key paths, so that the settings store can compare keys and values
 * by one folded spelling.
 */
#include "common/RegistryNames.h"

#include "protocol/AnsiText.h"
#include "protocol/TextSplit.h"

namespace zorva {

std::string FoldName(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII only needs A–Z shifted by 0x20 (WinAmp becomes winamp), without a trip through
    // UTF-16.
    if (ascii) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 0x20);
        return out;
    }
    std::u16string wide = Utf8ToUtf16(utf8);
    for (char16_t& c : wide)
        c = FoldCase(c);
    return Utf16ToUtf8(wide);
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
    const std::vector<std::string_view> segments = SplitWords(path, "\\");
    return {segments.begin(), segments.end()};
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
