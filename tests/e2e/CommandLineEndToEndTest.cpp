// All six programs read their command lines by one set of rules and answer
// in German, without a display: the Qt programs through QCommandLineParser,
// the shell tools through their shared parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

const char* const PROGRAMS[] = {"Zorva",    "ZorvaLauncher", "zorva-player",
                                "zorvactl", "zorva-reg",     "zorva-make-demo"};

struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    // No display of any kind, and a platform that would fail if asked for.
    ChildProcess child(test::BinDir() + "/" + program, arguments,
                       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "none"}});
    Outcome outcome;
    outcome.status = child.Wait(30s);
    outcome.out = child.Stdout();
    outcome.err = child.Stderr();
    return outcome;
}

class EveryProgram : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(test::BinDir() + "/" + GetParam()))
            GTEST_FAIL() << "missing, but needed: build/bin/" << GetParam();
    }
    test::IsolatedEnvironment env_;
};

TEST_P(EveryProgram, HelpAndVersionInBothSpellingsOfOptions) {
    const std::string program = GetParam();
    for (const char* help : {"--help", "-h"}) {
        const Outcome outcome = RunProgram(program, {help});
        EXPECT_EQ(outcome.status, 0) << help << outcome.err;
        EXPECT_EQ(outcome.out.rfind("Aufruf: " + program + " ", 0), 0u) << outcome.out;
        EXPECT_NE(outcome.out.find("--version"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
    const Outcome version = RunProgram(program, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program + " " ZORVA_VERSION "\n");
    // Help wins over the version; a mistake beside it still counts.
    const Outcome both = RunProgram(program, {"--version", "--help"});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out.rfind("Aufruf: ", 0), 0u) << both.out;
    EXPECT_EQ(RunProgram(program, {"--help", "--no-such-option"}).status, 2);
}

TEST_P(EveryProgram, MistakesAreUsageErrorsInGerman) {
    const std::string program = GetParam();
    const std::string hint = "\u201E" + program + " --help\u201C zeigt, wie es geht.\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--no-such-option"}, "Unbekannte Option '--no-such-option'."},
        {{"--no-such-option=1"}, "Unbekannte Option '--no-such-option'."},
        {{"-x"}, "Unbekannte Option '-x'."},
        {{"--version=2"}, "Wert unerwartet nach '--version'."},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = RunProgram(program, arguments);
        EXPECT_EQ(outcome.status, 2) << arguments[0];
        EXPECT_EQ(outcome.out, "") << arguments[0];
        EXPECT_EQ(outcome.err, program + ": " + message + "\n" + hint) << arguments[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Options with values take both spellings, wherever they stand.
TEST(OptionValues, BothSpellingsEverywhere) {
    test::IsolatedEnvironment env;
    const std::string store = env.Dir().File("other.db");
    ASSERT_EQ(
        RunProgram("zorva-reg", {"set", "--registry=" + store, "HKCU\\A", "V", "sz", "x"}).status,
        0);
    EXPECT_EQ(RunProgram("zorva-reg", {"get", "HKCU\\A", "V", "--registry", store}).out, "x\n");

    // Nothing listens on port 1 of loopback: both spellings reach the
    // connection attempt, which fails (1), instead of a usage error (2).
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--host=127.0.0.1", "--port=1", "--timeout=1", "play"},
          std::vector<std::string>{"play", "--host", "127.0.0.1", "--port", "1", "--timeout",
                                   "1"}}) {
        const Outcome outcome = RunProgram("zorvactl", arguments);
        EXPECT_EQ(outcome.status, 1) << arguments[0] << outcome.err;
    }

    const Outcome engine = RunProgram("zorva-player", {"--engine=vlc"});
    EXPECT_EQ(engine.status, 2);
    EXPECT_NE(engine.err.find("--engine kennt nur mpv und clock"), std::string::npos) << engine.err;
    EXPECT_EQ(RunProgram("ZorvaLauncher", {"--autostart=maybe"}).status, 2);
}

}  // namespace
}  // namespace zorva
