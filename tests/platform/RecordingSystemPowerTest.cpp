#include "platform/RecordingSystemPower.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

TEST(RecordingSystemPower, RecordsEachRequestAndAppendsOneLogLinePerRequest) {
    test::TempDir dir;
    const std::string log = dir.File("power.log");
    RecordingSystemPower power(true, log);

    // The answer does not depend on the argument.
    EXPECT_TRUE(power.IsAllowed(false));
    EXPECT_TRUE(power.IsAllowed(true));
    EXPECT_TRUE(power.Schedule(true, 10s, "Neu starten"));
    EXPECT_TRUE(power.Schedule(false, 10s, "Zeile 1\nZeile\t2 C:\\x"));

    const auto requests = power.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].restart);
    EXPECT_EQ(requests[0].delay, 10s);
    EXPECT_EQ(requests[0].notice, "Neu starten");
    EXPECT_FALSE(requests[1].restart);
    EXPECT_EQ(requests[1].notice, "Zeile 1\nZeile\t2 C:\\x");

    // Line feeds and tabs inside a notice must not break the one-line format.
    EXPECT_EQ(test::ReadFile(log),
              "reboot\t10\tNeu starten\n"
              "poweroff\t10\tZeile 1\\nZeile\\t2 C:\\\\x\n");
}

TEST(RecordingSystemPower, RefusingDoubleAnswersNoButStillRecords) {
    test::TempDir dir;
    RecordingSystemPower power(false);
    EXPECT_FALSE(power.IsAllowed(false));
    EXPECT_FALSE(power.Schedule(false, 10s, "x"));
    // Refused requests are kept as well.
    EXPECT_EQ(power.Requests().size(), 1u);
    // Without a log file nothing is written anywhere.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace zorva
