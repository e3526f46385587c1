#include "platform/qt/TerminationSignals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <chrono>
#include <vector>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

// The signals are ignored around every test, so a handler that is not in
// place makes a test fail instead of ending the test program.
class TerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTERM, &ignore, &savedTerm_);
        sigaction(SIGINT, &ignore, &savedInt_);
    }
    void TearDown() override {
        sigaction(SIGTERM, &savedTerm_, nullptr);
        sigaction(SIGINT, &savedInt_, nullptr);
    }

    // Runs the event loop until `count` calls arrived or a generous deadline.
    static bool ReceiveUntil(const std::vector<int>& received, std::size_t count) {
        return test::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return received.size() >= count;
            },
            10s);
    }

    static void (*CurrentHandler(int signal))(int) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        return current.sa_handler;
    }

private:
    struct sigaction savedTerm_ {};
    struct sigaction savedInt_ {};
};

TEST_F(TerminationSignalsTest, EachSignalArrivesAsACallFromTheEventLoop) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::vector<int> received;
        TerminationSignals termination([&received](int caught) { received.push_back(caught); });
        ASSERT_TRUE(termination.IsActive());

        ASSERT_EQ(raise(signal), 0);
        EXPECT_TRUE(received.empty()) << "called from inside the signal handler";
        ASSERT_TRUE(ReceiveUntil(received, 1));
        EXPECT_EQ(received, std::vector<int>{signal});
    }
}

TEST_F(TerminationSignalsTest, SignalsCaughtBeforeTheEventLoopRunsWaitInOrder) {
    std::vector<int> received;
    TerminationSignals termination([&received](int caught) { received.push_back(caught); });
    ASSERT_EQ(raise(SIGINT), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGTERM), 0);

    ASSERT_TRUE(ReceiveUntil(received, 3));
    EXPECT_EQ(received, (std::vector<int>{SIGINT, SIGTERM, SIGTERM}));
}

// A program catches before it has built what a signal ends; the signals
// wait, even while the event loop runs, and arrive once there is a handler.
TEST_F(TerminationSignalsTest, SignalsCaughtBeforeTheHandlerIsSetWaitForIt) {
    TerminationSignals termination;
    ASSERT_TRUE(termination.IsActive());
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGINT), 0);
    QCoreApplication::processEvents();

    std::vector<int> received;
    termination.SetHandler([&received](int caught) { received.push_back(caught); });
    ASSERT_TRUE(ReceiveUntil(received, 2));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
}

TEST_F(TerminationSignalsTest, TheHandlersFromBeforeComeBackAtTheEnd) {
    {
        TerminationSignals termination([](int) {});
        ASSERT_TRUE(termination.IsActive());
        EXPECT_NE(CurrentHandler(SIGTERM), SIG_IGN);
        EXPECT_NE(CurrentHandler(SIGINT), SIG_IGN);
    }
    EXPECT_EQ(CurrentHandler(SIGTERM), SIG_IGN);
    EXPECT_EQ(CurrentHandler(SIGINT), SIG_IGN);
}

// A second object while one is active would take the handler's pipe away
// from the first; it stays inactive, and the next one after the first works.
TEST_F(TerminationSignalsTest, OnlyOneObjectCatchesTheSignalsAtATime) {
    std::vector<int> first;
    std::vector<int> second;
    {
        TerminationSignals active([&first](int caught) { first.push_back(caught); });
        TerminationSignals extra([&second](int caught) { second.push_back(caught); });
        ASSERT_TRUE(active.IsActive());
        EXPECT_FALSE(extra.IsActive());

        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_TRUE(ReceiveUntil(first, 1));
        EXPECT_TRUE(second.empty());
    }
    std::vector<int> later;
    TerminationSignals next([&later](int caught) { later.push_back(caught); });
    ASSERT_TRUE(next.IsActive());
    ASSERT_EQ(raise(SIGINT), 0);
    ASSERT_TRUE(ReceiveUntil(later, 1));
    EXPECT_EQ(later, std::vector<int>{SIGINT});
}

}  // namespace
}  // namespace zorva
