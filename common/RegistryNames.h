#pragma once
// Spelling rules of the settings store: key paths and value names match
// without regard to case, and paths ignore stray backslashes. Pure functions,
// callable from any thread.

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// Lower-cases UTF-8 text for lookups: ASCII, Latin-1, Latin Extended-A
// (including the windows-1252 letters Š Œ Ž Ÿ), basic Greek and Cyrillic.
// Everything else passes through unchanged.
std::string FoldName(std::string_view utf8);

// The segments of a key path; empty segments (leading, trailing or doubled
// backslashes) are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);

// The path rejoined from its segments with single backslashes.
std::string NormalizeKeyPath(std::string_view path);

}  // namespace zorva
