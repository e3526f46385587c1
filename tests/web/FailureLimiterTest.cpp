/*
 * Checks FailureLimiter, which counts failures per address in a sliding window and blocks an
 * address once the count reaches its limit. Times are passed in explicitly, so the fixture builds
 * them as offsets from one fixed start_ and nothing waits in real time.
 */
#include "web/FailureLimiter.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using namespace std::chrono_literals;

class FailureLimiterTest : public ::testing::Test {
protected:
    FailureLimiter::TimePoint at(std::chrono::milliseconds offset) const { return start_ + offset; }
    void Fail(const std::string& address, int times, std::chrono::milliseconds when) {
        for (int i = 0; i < times; ++i)
            limiter_.RecordFailure(address, at(when));
    }

    FailureLimiter limiter_;
    const FailureLimiter::TimePoint start_ = std::chrono::steady_clock::now();
};

TEST_F(FailureLimiterTest, TheTenthFailureInAMinuteBlocksThatAddressForAMinute) {
    Fail("10.0.0.5", 9, 0ms);
    EXPECT_FALSE(limiter_.IsBlocked("10.0.0.5", at(1s)));
    Fail("10.0.0.5", 1, 30s);
    // The tenth failure, 30 s after the first nine, blocks from 30 s on. The block ends at 90 s,
    // 60 s later, and other addresses are unaffected.
    EXPECT_TRUE(limiter_.IsBlocked("10.0.0.5", at(30s)));
    EXPECT_TRUE(limiter_.IsBlocked("10.0.0.5", at(89s)));
    EXPECT_FALSE(limiter_.IsBlocked("10.0.0.5", at(90s)));
    EXPECT_FALSE(limiter_.IsBlocked("10.0.0.6", at(30s)));
}

TEST_F(FailureLimiterTest, FailuresOlderThanTheWindowDoNotCount) {
    Fail("10.0.0.5", 9, 0ms);
    // At 60 s the first nine are exactly one window old and no longer count, so only one failure
    // does.
    Fail("10.0.0.5", 1, 60s);
    EXPECT_FALSE(limiter_.IsBlocked("10.0.0.5", at(60s)));
    Fail("10.0.0.5", 8, 61s);
    // At 61 s the failure from 60 s and eight more make nine, and the one at 62 s is the tenth.
    EXPECT_FALSE(limiter_.IsBlocked("10.0.0.5", at(61s)));
    Fail("10.0.0.5", 1, 62s);
    EXPECT_TRUE(limiter_.IsBlocked("10.0.0.5", at(62s)));
}

TEST_F(FailureLimiterTest, AfterABlockTheCountStartsAfresh) {
    Fail("10.0.0.5", 10, 0ms);
    ASSERT_TRUE(limiter_.IsBlocked("10.0.0.5", at(0ms)));
    Fail("10.0.0.5", 1, 61s);
    // The ten failures that caused the block do not count again.
    EXPECT_FALSE(limiter_.IsBlocked("10.0.0.5", at(61s)));
}

TEST(FailureLimiter, ManyAddressesStayWithinItsMemoryAndKeepTheBlockedOnes) {
    // Two failures are enough to block here, and at most 16 addresses are kept.
    FailureLimiter limiter(2, 60s, 60s, 16);
    const auto now = std::chrono::steady_clock::now();
    limiter.RecordFailure("blocked", now);
    limiter.RecordFailure("blocked", now);
    for (int i = 0; i < 1000; ++i)
        limiter.RecordFailure("guest" + std::to_string(i), now + std::chrono::milliseconds(i));
    EXPECT_LE(limiter.Addresses(), 16u);
    // 1000 other addresses pass through, yet the blocked one is still remembered.
    EXPECT_TRUE(limiter.IsBlocked("blocked", now + 2s));
}

}  // namespace
}  // namespace zorva
