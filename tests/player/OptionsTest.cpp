/*
 * ParsePlayerOptions turns the arguments after the program name into PlayerOptions and reports a
 * problem through the error text. RestartArguments builds a fresh command line from parsed options
 * and a program name, and the test feeds its output back through the parser. FormatDuration
 * renders a millisecond duration as a clock-style string, checked against a table.
 */
#include "player/Options.h"

#include <gtest/gtest.h>

#include <chrono>

#include "player/TimeText.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

TEST(PlayerOptions, CommandLinesParse) {
    // The expected fields for one argument list. Any field a case leaves out must stay at its
    // empty default.
    struct Case {
        std::vector<std::string> arguments;
        bool headless;
        std::string pluginDir;
        std::string statePath;
        std::vector<std::string> sources;
    };
    // The cases cover no arguments, a flag with a source, an option value given both separately
    // and after "=", sources mixed among options, and "--" ending option parsing so that later
    // words, even "-", are sources.
    const Case cases[] = {
        {{}, false, "", "", {}},
        {{"--headless", "/music"}, true, "", "", {"/music"}},
        {{"--plugin-dir", "/p", "a.mp3", "--state=/s.json", "b"},
         false,
         "/p",
         "/s.json",
         {"a.mp3", "b"}},
        {{"--plugin-dir=/p"}, false, "/p", "", {}},
        {{"--", "--headless", "-"}, false, "", "", {"--headless", "-"}},
    };
    for (const Case& c : cases) {
        const PlayerOptions options = ParsePlayerOptions(c.arguments);
        // An empty error means the list parsed, and streaming the error shows the message when a
        // case fails.
        EXPECT_TRUE(options.error.empty()) << options.error;
        EXPECT_EQ(options.headless, c.headless);
        EXPECT_EQ(options.pluginDir, c.pluginDir);
        EXPECT_EQ(options.statePath, c.statePath);
        EXPECT_EQ(options.sources, c.sources);
    }
    const PlayerOptions engine =
        ParsePlayerOptions({"--engine", "mpv", "--audio-output=null", "a.ogg"});
    EXPECT_EQ(engine.engine, "mpv");
    EXPECT_EQ(engine.audioOutput, "null");
    EXPECT_EQ(engine.sources, std::vector<std::string>{"a.ogg"});
    EXPECT_EQ(ParsePlayerOptions({"--engine=clock"}).engine, "clock");
    EXPECT_TRUE(ParsePlayerOptions({"--help"}).help);
    EXPECT_TRUE(ParsePlayerOptions({"--version"}).version);
}

TEST(PlayerOptions, MistakesAreNamed) {
    // A missing value, an unknown option and an unknown engine name each give an error; where
    // checked, the error contains the offending word.
    EXPECT_NE(ParsePlayerOptions({"--plugin-dir"}).error.find("--plugin-dir"), std::string::npos);
    EXPECT_NE(ParsePlayerOptions({"--volume", "3"}).error.find("--volume"), std::string::npos);
    EXPECT_NE(ParsePlayerOptions({"a.mp3", "--state"}).error, "");
    EXPECT_NE(ParsePlayerOptions({"--engine", "vlc"}).error.find("vlc"), std::string::npos);
    EXPECT_NE(ParsePlayerOptions({"--audio-output"}).error, "");
}

TEST(PlayerOptions, ARestartKeepsTheOptionsButNotTheFiles) {
    // In each pair the sources are dropped, and the kept options are written after the program
    // name in "--name=value" form. A value with a space stays one argument.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"/music", "b.mp3"}, {"zorva-player"}},
        {{"--headless", "--state", "/s.json", "a.mp3"},
         {"zorva-player", "--headless", "--state=/s.json"}},
        {{"--plugin-dir=/p q", "--engine", "clock", "--audio-output=null", "--", "--x.mp3"},
         {"zorva-player", "--plugin-dir=/p q", "--engine=clock", "--audio-output=null"}},
    };
    for (const auto& [arguments, restart] : cases) {
        EXPECT_EQ(RestartArguments(ParsePlayerOptions(arguments), "zorva-player"), restart);
        // The line reads back as the same options.
        const PlayerOptions again =
            ParsePlayerOptions(std::vector<std::string>(restart.begin() + 1, restart.end()));
        const PlayerOptions first = ParsePlayerOptions(arguments);
        EXPECT_EQ(again.pluginDir, first.pluginDir);
        EXPECT_EQ(again.statePath, first.statePath);
        EXPECT_TRUE(again.sources.empty());
    }
}

TEST(TimeText, DurationsReadAsAPlayerShowsThem) {
    // Partial seconds are cut (999 ms gives "0:00") and negatives show as "0:00". Hours appear
    // only from 3 600 000 ms on, with the minutes then padded to two digits, as in "1:00:00".
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {0ms, "0:00"},
        {999ms, "0:00"},
        {61'000ms, "1:01"},
        {-5ms, "0:00"},
        {3'599'999ms, "59:59"},
        {3'600'000ms, "1:00:00"},
        {36'061'000ms, "10:01:01"},
    };
    for (const auto& [duration, text] : cases)
        EXPECT_EQ(FormatDuration(duration), text) << duration.count();
}

}  // namespace
}  // namespace zorva
