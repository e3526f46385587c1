/*
 * Splits text into string views without copying, so the results are valid only as long as the
 * caller's text is.
 */
#include "protocol/TextSplit.h"

#include <algorithm>

namespace zorva {

std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(separators, at)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        // Removing end + 1 drops the '\n' as well; the min keeps a last line that has no '\n' from
        // removing past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}  // namespace zorva
