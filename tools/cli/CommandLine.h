#pragma once
// The command line of a shell tool, read by the rules every tool shares:
//   --name VALUE and --name=VALUE for an option with a value, --name for a
//   switch; -h and --help; --version; "--" ends the options. Options may
//   stand anywhere among the words; "-" and a negative number are words.
// A mistake anywhere makes the line a usage error, even beside --help, as
// QCommandLineParser has it; else --help, then --version, win. Messages are
// German, the parser's own in the words of Qt's German catalogue, as the Qt
// programs print them; a usage error is exit status 2 in every tool. Free
// functions, any thread.

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

inline constexpr int CLI_EXIT_USAGE = 2;

struct CliOption {
    std::string name;  // without the dashes: "host"
    bool takesValue = false;
};

struct CliLine {
    bool help = false;
    bool version = false;
    // Each option's last value; a switch maps to "".
    std::map<std::string, std::string> options;
    std::vector<std::string> words;  // everything else, in order
    std::string error;               // German; empty when the line can be used

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
};

// Called with the words read so far; once it returns true every later
// argument is a word, however it looks (data such as "--x" for a value),
// except that a "--" right there is still taken as the end of the options.
using CliWordsEndOptions = std::function<bool(const std::vector<std::string>& words)>;

CliLine ParseCliLine(const std::vector<std::string>& arguments,
                     const std::vector<CliOption>& options,
                     const CliWordsEndOptions& wordsEndOptions = {});

// "PROGRAM: MESSAGE" and where the help is, to `err`; returns CLI_EXIT_USAGE.
int CliUsageError(std::ostream& err, std::string_view program, std::string_view message);

// "PROGRAM VERSION" and a newline.
std::string CliVersionLine(std::string_view program);

// „TEXT“: how the messages quote what the user typed.
std::string CliQuoted(std::string_view text);

}  // namespace zorva
