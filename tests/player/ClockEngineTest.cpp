#include "player/ClockEngine.h"

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

using test::ManualClock;

class ClockEngineTest : public testing::Test {
protected:
    ClockEngineTest() : engine(clock.Function()) {
        engine.SetEndOfTrackHandler([this](TrackEnd) { ++ends; });
        engine.Load("/music/a.wav", 10'000);
    }
    ManualClock clock;
    ClockEngine engine;
    int ends = 0;
};

TEST_F(ClockEngineTest, PositionFollowsTheClockThroughPauseAndResume) {
    EXPECT_EQ(engine.State(), PlayState::Stopped);
    EXPECT_EQ(engine.PositionMs(), 0);
    engine.Play();
    clock.Advance(1500ms);
    EXPECT_EQ(engine.PositionMs(), 1500);

    engine.Pause();
    clock.Advance(4000ms);
    EXPECT_EQ(engine.State(), PlayState::Paused);
    EXPECT_EQ(engine.PositionMs(), 1500) << "a paused track does not move";

    engine.Play();
    clock.Advance(500ms);
    EXPECT_EQ(engine.State(), PlayState::Playing);
    EXPECT_EQ(engine.PositionMs(), 2000);

    engine.Stop();
    EXPECT_EQ(engine.PositionMs(), 0);
    engine.Play();
    clock.Advance(100ms);
    EXPECT_EQ(engine.PositionMs(), 100) << "after a stop a track starts from the beginning";
}

TEST_F(ClockEngineTest, SeekMovesPlayingAndPausedTracksAndIsClampedToTheTrack) {
    EXPECT_FALSE(engine.Seek(3000)) << "nothing to seek while stopped";
    engine.Play();
    EXPECT_TRUE(engine.Seek(3000));
    clock.Advance(250ms);
    EXPECT_EQ(engine.PositionMs(), 3250);

    engine.Pause();
    EXPECT_TRUE(engine.Seek(7000));
    EXPECT_EQ(engine.PositionMs(), 7000);
    EXPECT_TRUE(engine.Seek(-50));
    EXPECT_EQ(engine.PositionMs(), 0);
    EXPECT_TRUE(engine.Seek(60'000));
    EXPECT_EQ(engine.PositionMs(), 10'000);
}

TEST_F(ClockEngineTest, EndOfTrackIsReportedOnceByPollAndStopsTheEngine) {
    engine.Play();
    clock.Advance(9999ms);
    engine.Poll();
    EXPECT_EQ(ends, 0);
    clock.Advance(1ms);
    EXPECT_EQ(engine.PositionMs(), 10'000);
    engine.Poll();
    engine.Poll();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(engine.State(), PlayState::Stopped);

    // A paused track never ends, however long it waits.
    engine.Play();
    engine.Pause();
    clock.Advance(60'000ms);
    engine.Poll();
    EXPECT_EQ(ends, 1);
}

TEST_F(ClockEngineTest, NothingPlaysBeforeATrackIsLoaded) {
    ClockEngine empty(clock.Function());
    empty.Play();
    EXPECT_EQ(empty.State(), PlayState::Stopped);
}

}  // namespace
}  // namespace zorva
