#pragma once
// Values of freedesktop desktop entries (the autostart mirror of the start
// entry). Pure functions, callable from any thread.

#include <string>
#include <string_view>

namespace zorva {

// A string value with its general escapes (\\, \n, \t, \r), so that it
// holds no line break or tab; the record logs of the doubles use it too.
std::string EscapeDesktopString(std::string_view text);
// The reverse; an unknown escape stands for the character after the '\'.
std::string UnescapeDesktopString(std::string_view text);

// The Exec= value that runs `programPath` alone, without arguments: quoted
// in whole so that blanks and shell characters stay part of the path, and
// with '%' doubled so that it is no field code.
std::string DesktopExecValue(const std::string& programPath);

}  // namespace zorva
