#pragma once
// Values of freedesktop desktop entries (the autostart mirror of the start
// entry). Pure functions, callable from any thread.

#include <string>

namespace zorva {

// A string value with its general escapes (\\, \n, \t, \r).
std::string EscapeDesktopString(const std::string& text);

// The Exec= value that runs `programPath` alone, without arguments: quoted
// in whole so that blanks and shell characters stay part of the path, and
// with '%' doubled so that it is no field code.
std::string DesktopExecValue(const std::string& programPath);

}  // namespace zorva
