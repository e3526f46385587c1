/*
 * Checks that the log functions hand each line and its level to the sink set with SetLogSink, and
 * that with no sink only warnings reach standard error, prefixed "zorva: ". It also checks that
 * RegistryStore warns about an unreadable file but says nothing about a missing one. Every test
 * shares the global heard vector, which the fixture empties before it installs Remember.
 */
#include "common/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/RegistryStore.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// The lines a test's sink has heard; one test at a time sets it.
std::vector<std::pair<LogLevel, std::string>> heard;

// A string_view owns no characters, so the text is copied into a string that outlives the call.
void Remember(LogLevel level, std::string_view line) {
    heard.emplace_back(level, std::string(line));
}

class LogTest : public testing::Test {
protected:
    LogTest() {
        heard.clear();
        SetLogSink(&Remember);
    }
    // Clearing the sink keeps Remember from writing into heard after the test ends.
    ~LogTest() override { SetLogSink(nullptr); }
};

TEST_F(LogTest, EveryLineReachesTheSinkWithItsLevel) {
    LogWarning("a");
    LogDebug("b");
    Log(LogLevel::Info, "c");
    const std::vector<std::pair<LogLevel, std::string>> expected{
        {LogLevel::Warning, "a"}, {LogLevel::Debug, "b"}, {LogLevel::Info, "c"}};
    EXPECT_EQ(heard, expected);
}

TEST_F(LogTest, WithoutASinkWarningsGoToStandardErrorAndTheRestIsDropped) {
    SetLogSink(nullptr);
    testing::internal::CaptureStderr();
    LogDebug("not this");
    LogWarning("the store is gone");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorva: the store is gone\n");
    EXPECT_TRUE(heard.empty());
}

TEST_F(LogTest, AStoreThatCannotBeReadSaysWhy) {
    test::TempDir dir;
    const std::string file = dir.File("not-a-store.db");
    // 4096 bytes of 'x' make a file that exists but holds no database, unlike the missing file in
    // the next test.
    test::WriteFile(file, std::string(4096, 'x'));
    const RegistryStore store(file, StoreOpen::ExistingOnly);
    EXPECT_FALSE(store.IsOpen());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, LogLevel::Warning);
    EXPECT_NE(heard[0].second.find(file), std::string::npos) << heard[0].second;
    EXPECT_NE(heard[0].second.find("not a database"), std::string::npos) << heard[0].second;
}

TEST_F(LogTest, AMissingStoreIsAFirstStartAndNoFault) {
    test::TempDir dir;
    const RegistryStore store(dir.File("missing.db"), StoreOpen::ExistingOnly);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace zorva
