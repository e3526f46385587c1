#include "platform/qt/EventLoopConditionWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace zorva {
namespace {

using namespace std::chrono_literals;

TEST(EventLoopConditionWait, EndsWithTheConditionTheLimitOrTheApplicationsExit) {
    EventLoopConditionWait wait;
    int tests = 0;
    bool eventsFlowed = false;
    QTimer::singleShot(0, [&] { eventsFlowed = true; });
    EXPECT_EQ(wait.Wait([&] { return ++tests >= 3; }, 10s), WaitOutcome::Done);
    EXPECT_EQ(tests, 3);
    EXPECT_TRUE(eventsFlowed);

    EXPECT_EQ(wait.Wait([] { return false; }, 300ms), WaitOutcome::TimedOut);

    // A termination signal ends the player through exit(): the wait ends
    // with it instead of holding the player up.
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(wait.Wait([] { return false; }, 10s), WaitOutcome::Quit);
    // exec() clears the application's quit for the tests after this one.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace
}  // namespace zorva
