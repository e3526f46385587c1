#pragma once
// The zorva-reg command line: options, the five commands, help and exit
// codes. Runs on the caller's thread; the store file is opened per command.

#include <ostream>
#include <string>
#include <vector>

namespace zorva {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;  // no such key or value, or the store failed
inline constexpr int EXIT_USAGE = 2;

// `arguments` without the program name. Normal output goes to `out`,
// messages to `err`; the result is the exit code.
int RunZorvaReg(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace zorva
