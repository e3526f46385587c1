/*
 * Reads a tool's argument list in one pass into help and version flags, named options and
 * positional words. It stops at the first mistake with a German message in CliLine::error. The
 * caller's option table decides which long names exist and which of them take a value. An optional
 * predicate can turn every later argument into a word.
 */
#include "tools/cli/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace zorva {
namespace {

// "", "-", anything not starting with '-', and a dash followed by a digit ("-5", "-1x") are words;
// everything else is option syntax.
bool IsWord(const std::string& argument) {
    return argument.size() < 2 || argument[0] != '-' ||
           std::isdigit(static_cast<unsigned char>(argument[1]));
}

}  // namespace

std::optional<std::string> CliLine::Value(const std::string& name) const {
    const auto found = options.find(name);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

// Wraps the text in German low and high quotation marks.
std::string CliQuoted(std::string_view text) {
    return "\u201E" + std::string(text) + "\u201C";
}

CliLine ParseCliLine(const std::vector<std::string>& arguments,
                     const std::vector<CliOption>& options,
                     const CliWordsEndOptions& wordsEndOptions) {
    CliLine line;
    bool optionsDone = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The predicate sees the words collected so far and is asked before each argument until it
        // first returns true. After that, optionsDone keeps later arguments as words.
        if (!optionsDone && wordsEndOptions && wordsEndOptions(line.words)) {
            optionsDone = true;
            // A "--" written where the options end anyway still only ends
            // them, as it did before the words ended them.
            if (argument == "--")
                continue;
        }
        if (optionsDone || IsWord(argument)) {
            line.words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsDone = true;
            continue;
        }
        if (argument == "-h") {
            line.help = true;
            continue;
        }
        // If there is no '=', equals is npos, so substr takes the rest of the argument. For
        // "--host=a", equals is 6 and the name is "host". A short option gets an empty name and
        // always falls into the unknown-option error.
        const std::size_t equals = argument.find('=');
        const bool isLong = argument.rfind("--", 0) == 0;
        const std::string name = isLong ? argument.substr(2, equals - 2) : std::string();
        if (name == "help" || name == "version") {
            if (equals != std::string::npos) {
                line.error = "Wert unerwartet nach '--" + name + "'.";
                return line;
            }
            (name == "help" ? line.help : line.version) = true;
            continue;
        }
        // A repeated option overwrites its earlier entry, so the map keeps the last value.
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const CliOption& o) { return o.name == name; });
        if (!isLong || option == options.end()) {
            line.error = "Unbekannte Option '" + argument.substr(0, equals) + "'.";
            return line;
        }
        if (!option->takesValue) {
            if (equals != std::string::npos) {
                line.error = "Wert unerwartet nach '--" + name + "'.";
                return line;
            }
            line.options[name] = "";
        } else if (equals != std::string::npos) {
            line.options[name] = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value however it looks, so "--host --x" sets host
            // to "--x".
            line.options[name] = arguments[++i];
        } else {
            line.error = "Nach '--" + name + "' fehlt der Wert.";
            return line;
        }
    }
    return line;
}

// Prints the message and a hint to run the tool with --help, and returns exit status 2, so callers
// can return the result directly.
int CliUsageError(std::ostream& err, std::string_view program, std::string_view message) {
    err << program << ": " << message << "\n"
        << CliQuoted(std::string(program) + " --help") << " zeigt, wie es geht.\n";
    return CLI_EXIT_USAGE;
}

// ZORVA_VERSION is a build-time string; the line ends in a newline for direct printing.
std::string CliVersionLine(std::string_view program) {
    return std::string(program) + " " + ZORVA_VERSION + "\n";
}

}  // namespace zorva
