#pragma once
// The 8-bit "ANSI" code page of both machines: windows-1252, and the one
// case fold that host names and the settings store's names share. Pure
// functions, callable from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace zorva {

std::u16string AnsiToUtf16(std::string_view ansi);
// Characters windows-1252 cannot hold become '?'.
std::string Utf16ToAnsi(std::u16string_view text);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view utf8);
// Shortest forms of scalar values only: no overlong form, no surrogate.
bool IsValidUtf8(std::string_view text);
// How many bytes at the start of `text` are whole, valid UTF-8; text.size()
// when all are.
std::size_t ValidUtf8Prefix(std::string_view text);

// One UTF-16 unit lower-cased: ASCII, Latin-1, Latin Extended-A (with the
// windows-1252 letters Š Œ Ž Ÿ), basic Greek and Cyrillic. Every other unit
// passes unchanged.
char16_t FoldCase(char16_t unit);

// windows-1252 text lower-cased the way the player's platform does, through
// FoldCase: A-Z and the accented capitals; other bytes pass unchanged.
std::string LowerAnsi(std::string_view ansi);

}  // namespace zorva
