/*
 * Tests ParseCliLine, which splits arguments into known long options and plain words, using a
 * table that marks which options take a value, and reports help, version or a German error. An
 * optional callback sees the words read so far and can end option parsing, after which everything
 * is a word. The last test checks the usage-error message with its exit code 2 and the version
 * line.
 */
#include "tools/cli/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorva {
namespace {

// host and port take a value; json is a switch and is recorded with an empty value.
const std::vector<CliOption> OPTIONS = {{"host", true}, {"port", true}, {"json", false}};

using Words = std::vector<std::string>;
using Options = std::map<std::string, std::string>;

TEST(CliLine, LinesThatAreUsed) {
    struct Case {
        Words arguments;
        Options options;
        Words words;
    };
    // The "=" form splits at the first "=", so "--host=a=b" gives "a=b". A value option takes the
    // next argument even if it begins with "--". Only the first "--" is dropped, and everything
    // after it is a word, later "--" included.
    const Case cases[] = {
        // Both spellings of a value, anywhere among the words.
        {{"--host", "pc", "status"}, {{"host", "pc"}}, {"status"}},
        {{"status", "--host=pc"}, {{"host", "pc"}}, {"status"}},
        {{"--host=a=b", "--port", "--json"}, {{"host", "a=b"}, {"port", "--json"}}, {}},
        {{"--host="}, {{"host", ""}}, {}},
        {{"volume", "--json", "200"}, {{"json", ""}}, {"volume", "200"}},
        // The last value counts.
        {{"--port", "1", "--port=2"}, {{"port", "2"}}, {}},
        // A lone dash and negative numbers are words; so is all after "--".
        {{"seek", "-1", "-"}, {}, {"seek", "-1", "-"}},
        {{"find", "--", "--json", "-x", "--"}, {}, {"find", "--json", "-x", "--"}},
    };
    for (const Case& c : cases) {
        const CliLine line = ParseCliLine(c.arguments, OPTIONS);
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(line.error, "");
        EXPECT_FALSE(line.help);
        EXPECT_EQ(line.options, c.options);
        EXPECT_EQ(line.words, c.words);
    }
}

// Each mistake gets a message naming the option; a value given to a switch and a value missing at
// the end are errors too.
TEST(CliLine, MistakesAreNamedInGerman) {
    const std::pair<Words, std::string> cases[] = {
        {{"status", "--verbose"}, "Unbekannte Option '--verbose'."},
        {{"--verbose=3"}, "Unbekannte Option '--verbose'."},
        {{"-x"}, "Unbekannte Option '-x'."},
        {{"status", "--host"}, "Nach '--host' fehlt der Wert."},
        {{"--json=yes"}, "Wert unerwartet nach '--json'."},
        // The first mistake ends the reading, before a later --help.
        {{"--frob", "--help"}, "Unbekannte Option '--frob'."},
    };
    for (const auto& [arguments, error] : cases) {
        const CliLine line = ParseCliLine(arguments, OPTIONS);
        EXPECT_EQ(line.error, error) << arguments[0];
        EXPECT_FALSE(line.help);
    }
}

TEST(CliLine, HelpAndVersionAreSwitchesAndAMistakeBesideThemStillCounts) {
    // "-h" counts as help, and help is reported even when --version follows it.
    for (const Words& arguments : {Words{"-h"}, Words{"status", "--help", "--json"},
                                   Words{"--host", "pc", "--help", "--version"}}) {
        const CliLine line = ParseCliLine(arguments, OPTIONS);
        EXPECT_TRUE(line.help) << arguments.back();
        EXPECT_EQ(line.error, "") << arguments.back();
    }
    const CliLine version = ParseCliLine({"--version", "status"}, OPTIONS);
    EXPECT_TRUE(version.version);
    EXPECT_FALSE(version.help);
    // An unknown option after --help still yields an error, so help does not hide the mistake.
    EXPECT_EQ(ParseCliLine({"--help", "--frob"}, OPTIONS).error, "Unbekannte Option '--frob'.");
    EXPECT_EQ(ParseCliLine({"--help=all"}, OPTIONS).error, "Wert unerwartet nach '--help'.");
    // --host takes what follows as its value, whatever it looks like.
    const CliLine value = ParseCliLine({"--host", "--help"}, OPTIONS);
    EXPECT_FALSE(value.help);
    EXPECT_EQ(value.Value("host"), "--help");
    // After "--" they are words.
    EXPECT_EQ(ParseCliLine({"--", "--help"}, OPTIONS).words, Words{"--help"});
}

TEST(CliLine, WordsCanEndTheOptions) {
    // As zorva-reg's set: after the key, the name and the type, all is data.
    const CliWordsEndOptions afterType = [](const Words& words) {
        return words.size() >= 4 && words[0] == "set";
    };
    // A --json before the data is still read as an option and dropped from the words. At the start
    // of the data, a single "--" is dropped, while a later "--" stays as data.
    const std::pair<Words, Words> cases[] = {
        {{"set", "K", "N", "sz", "--help"}, {"set", "K", "N", "sz", "--help"}},
        {{"set", "--json", "K", "N", "sz", "--json", "--frob"},
         {"set", "K", "N", "sz", "--json", "--frob"}},
        // A "--" where the data starts is only the end of the options.
        {{"set", "K", "N", "sz", "--", "--x"}, {"set", "K", "N", "sz", "--x"}},
        {{"set", "K", "N", "multi_sz", "--", "--", "a"}, {"set", "K", "N", "multi_sz", "--", "a"}},
        {{"set", "K", "N", "multi_sz", "a", "--"}, {"set", "K", "N", "multi_sz", "a", "--"}},
    };
    for (const auto& [arguments, words] : cases) {
        const CliLine line = ParseCliLine(arguments, OPTIONS, afterType);
        EXPECT_EQ(line.error, "") << arguments.back();
        EXPECT_FALSE(line.help);
        EXPECT_EQ(line.words, words) << arguments.back();
    }
    // Before that point the options still count.
    EXPECT_TRUE(ParseCliLine({"set", "K", "--help"}, OPTIONS, afterType).help);
    EXPECT_NE(ParseCliLine({"list", "--frob"}, OPTIONS, afterType).error, "");
}

TEST(CliLine, UsageErrorsSayWhereTheHelpIs) {
    std::ostringstream err;
    // Writes the program name and the message, then a German hint in typographic quotes pointing
    // to --help, and returns exit code 2.
    EXPECT_EQ(CliUsageError(err, "zorvactl", "kein Befehl"), 2);
    EXPECT_EQ(err.str(),
              "zorvactl: kein Befehl\n\u201Ezorvactl --help\u201C zeigt, wie es geht.\n");
    EXPECT_EQ(CliVersionLine("zorva-reg"), std::string("zorva-reg ") + ZORVA_VERSION + "\n");
}

}  // namespace
}  // namespace zorva
