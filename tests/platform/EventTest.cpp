/*
 * Tests the platform's waiting and timing helpers: an Event that either clears on the first
 * successful wait or stays set until reset, a StopToken whose sleep ends early on a stop request,
 * tick subtraction across the 32-bit wrap, and ScriptedPrompter, which answers prompts from a list
 * and logs each prompt as one line it can read back.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/Clock.h"
#include "platform/ScriptedPrompter.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

TEST(Event, AutoResetIsConsumedByOneWait) {
    Event event;
    // A zero timeout polls without blocking.
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(Event, ManualResetStaysSetUntilReset) {
    Event event(true);
    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait(0ms));
    event.Reset();
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(Event, WakesAWaiterInAnotherThread) {
    Event event;
    // The set may happen before or after the wait starts; either way the wait must succeed.
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(10s));
    setter.join();
}

TEST(StopToken, StopWakesASleeperAtOnce) {
    StopToken token;
    bool slept = true;
    // SleepFor reports true only when it slept the full time.
    std::thread sleeper([&] { slept = token.SleepFor(60s); });
    token.RequestStop();
    sleeper.join();  // would hang for a minute if the stop did not wake it
    EXPECT_FALSE(slept);
    EXPECT_TRUE(token.StopRequested());
    // Clear takes the stop back, so the next sleep runs to its end.
    token.Clear();
    EXPECT_TRUE(token.SleepFor(1ms));
}

TEST(TickDifference, IsRightAcrossTheWrap) {
    // 0xFFFFFF00 lies 256 ticks before the wrap to zero, and 100 more ticks give 356.
    EXPECT_EQ(TickDifference(100, 0xFFFFFF00u), 356u);
    EXPECT_EQ(TickDifference(9001, 0), 9001u);
}

TEST(ScriptedPrompter, AnswersFromTheScriptThenTheDefault) {
    // One scripted answer; later prompts get the default for their buttons, Yes for YesNo and Ok
    // for Ok.
    ScriptedPrompter prompter({PromptAnswer::No});
    EXPECT_EQ(prompter.Ask("Frage?", "Zorva", PromptButtons::YesNo, PromptIcon::Question),
              PromptAnswer::No);
    EXPECT_EQ(prompter.Ask("Noch eine?", "Zorva", PromptButtons::YesNo, PromptIcon::Question),
              PromptAnswer::Yes);
    EXPECT_EQ(prompter.Ask("Hinweis", "Zorva", PromptButtons::Ok, PromptIcon::Information),
              PromptAnswer::Ok);
    ASSERT_EQ(prompter.Prompts().size(), 3u);
    EXPECT_EQ(prompter.Texts()[1], "Noch eine?");
}

TEST(ScriptedPrompter, LogLinesRoundTrip) {
    // The text has quotes, line feeds, a backslash, a tab and non-ASCII bytes, all of which must
    // survive the log.
    ScriptedPrompter::Prompt in{
        "Fehler: \"x\"\n\nBitte \\ pr\xc3\xbc"
        "fen\tok",
        "Zorva", PromptButtons::YesNo, PromptIcon::Stop, PromptAnswer::Cancel};
    const std::string dir = ::testing::TempDir();
    const std::string log = dir + "/prompts.log";
    // Removes any log left by an earlier run, so the first line read belongs to this prompt.
    std::remove(log.c_str());
    ScriptedPrompter prompter({PromptAnswer::Cancel}, log);
    prompter.Ask(in.text, in.caption, in.buttons, in.icon);
    std::FILE* file = std::fopen(log.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[512] = {};
    // fgets stops at the first line feed, so the embedded line feeds must be escaped in the log
    // for the whole prompt to come back.
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    std::string text(line);
    text.pop_back();  // the line feed
    ScriptedPrompter::Prompt out;
    ASSERT_TRUE(ScriptedPrompter::ParseLogLine(text, out));
    EXPECT_EQ(out.text, in.text);
    EXPECT_EQ(out.caption, in.caption);
    EXPECT_EQ(out.buttons, in.buttons);
    EXPECT_EQ(out.icon, in.icon);
    EXPECT_EQ(out.answer, PromptAnswer::Cancel);
}

}  // namespace
}  // namespace zorva
