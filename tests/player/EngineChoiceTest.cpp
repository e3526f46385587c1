/*
 * Checks ChooseEngine, which turns parsed player options into an engine and a report line. An
 * explicit --engine decides. Otherwise the engine is libmpv only if the requested audio output
 * opens, and ZORVA_ENGINE and ZORVA_AUDIO_OUTPUT fill in options that are not given.
 */
#include "player/EngineChoice.h"

#include <gtest/gtest.h>

#include "player/ClockEngine.h"
#include "player/MpvEngine.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

TEST(EngineChoice, AskedForOrChosenByWhetherAnAudioOutputOpens) {
    // Both variables are cleared, so only each case's arguments decide.
    test::ScopedEnv engine("ZORVA_ENGINE", std::nullopt);
    test::ScopedEnv output("ZORVA_AUDIO_OUTPUT", std::nullopt);
    struct Case {
        std::vector<std::string> arguments;
        bool mpv;
        std::string reportHas;
    };
    const Case cases[] = {
        {{"--audio-output", "null"}, true, "libmpv über die Audioausgabe null"},
        {{"--audio-output", "no-such-output"}, false, "keine Audioausgabe"},
        {{"--engine", "clock", "--audio-output", "null"}, false, "Uhr"},
        {{"--engine", "mpv", "--audio-output", "null"}, true, "libmpv"},
    };
    for (const Case& c : cases) {
        const EngineChoice choice = ChooseEngine(ParsePlayerOptions(c.arguments), [] {});
        // Every case yields an engine: an output that does not open gives a non-mpv engine with
        // "keine Audioausgabe" in the report, not a null engine.
        ASSERT_TRUE(choice.engine) << c.arguments[1];
        EXPECT_EQ(dynamic_cast<MpvEngine*>(choice.engine.get()) != nullptr, c.mpv)
            << c.arguments[1];
        EXPECT_NE(choice.report.find(c.reportHas), std::string::npos) << choice.report;
    }
}

TEST(EngineChoice, TheEnvironmentStandsInForMissingOptions) {
    test::ScopedEnv engine("ZORVA_ENGINE", "mpv");
    test::ScopedEnv output("ZORVA_AUDIO_OUTPUT", "null");
    const EngineChoice fromEnvironment = ChooseEngine(ParsePlayerOptions({}), [] {});
    EXPECT_NE(dynamic_cast<MpvEngine*>(fromEnvironment.engine.get()), nullptr);
    // --engine=clock on the command line overrules ZORVA_ENGINE=mpv.
    const EngineChoice overruled = ChooseEngine(ParsePlayerOptions({"--engine=clock"}), [] {});
    EXPECT_NE(dynamic_cast<ClockEngine*>(overruled.engine.get()), nullptr);
}

}  // namespace
}  // namespace zorva
