#pragma once
// The 8-bit "ANSI" code page of both machines: windows-1252.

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

}  // namespace zorva
