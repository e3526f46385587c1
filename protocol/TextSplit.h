#pragma once
// Text cut into words or lines, as views into the caller's text. Pure
// functions, callable from any thread.

#include <string_view>
#include <vector>

namespace zorva {

// The runs of text between `separators` (spaces and tabs unless named);
// separators at either end or side by side make no empty word.
std::vector<std::string_view> SplitWords(std::string_view text,
                                         std::string_view separators = " \t");

// The lines of `text`, each without its '\n'. An empty line between two
// others is kept; a '\n' at the very end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace zorva
