/*
 * Drives ClockEngine with a manual clock, so the position is computed from clock time alone and
 * every step is exact. The fixture loads a 10 s track and counts end-of-track calls. The tests
 * then check play, pause, stop, seek clamping and end detection through Poll.
 */
#include "player/ClockEngine.h"

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

using test::ManualClock;

class ClockEngineTest : public testing::Test {
protected:
    // The engine reads time only through the clock's function, so Advance is the only way time
    // passes, and ends counts each TrackEnd reported.
    ClockEngineTest() : engine(clock.Function()) {
        engine.SetEndOfTrackHandler([this](TrackEnd) { ++ends; });
        engine.Load("/music/a.wav", 10'000ms);
    }
    ManualClock clock;
    ClockEngine engine;
    int ends = 0;
};

TEST_F(ClockEngineTest, PositionFollowsTheClockThroughPauseAndResume) {
    EXPECT_EQ(engine.State(), PlayState::Stopped);
    EXPECT_EQ(engine.Position(), 0ms);
    engine.Play();
    clock.Advance(1500ms);
    EXPECT_EQ(engine.Position(), 1500ms);

    engine.Pause();
    clock.Advance(4000ms);
    EXPECT_EQ(engine.State(), PlayState::Paused);
    EXPECT_EQ(engine.Position(), 1500ms) << "a paused track does not move";

    // Resuming continues from where the pause left it: 1500 + 500 = 2000 ms, and the 4000 ms spent
    // paused count for nothing.
    engine.Play();
    clock.Advance(500ms);
    EXPECT_EQ(engine.State(), PlayState::Playing);
    EXPECT_EQ(engine.Position(), 2000ms);

    engine.Stop();
    EXPECT_EQ(engine.Position(), 0ms);
    engine.Play();
    clock.Advance(100ms);
    EXPECT_EQ(engine.Position(), 100ms) << "after a stop a track starts from the beginning";
}

TEST_F(ClockEngineTest, SeekMovesPlayingAndPausedTracksAndIsClampedToTheTrack) {
    // Seek reports false while stopped and true once a track is playing or paused.
    EXPECT_FALSE(engine.Seek(3000ms)) << "nothing to seek while stopped";
    engine.Play();
    EXPECT_TRUE(engine.Seek(3000ms));
    clock.Advance(250ms);
    EXPECT_EQ(engine.Position(), 3250ms);

    engine.Pause();
    EXPECT_TRUE(engine.Seek(7000ms));
    EXPECT_EQ(engine.Position(), 7000ms);
    // Targets outside the track are clamped: -50 ms becomes 0, and 60000 ms becomes the loaded
    // length of 10000 ms.
    EXPECT_TRUE(engine.Seek(-50ms));
    EXPECT_EQ(engine.Position(), 0ms);
    EXPECT_TRUE(engine.Seek(60'000ms));
    EXPECT_EQ(engine.Position(), 10'000ms);
}

TEST_F(ClockEngineTest, EndOfTrackIsReportedOnceByPollAndStopsTheEngine) {
    engine.Play();
    // At 9999 ms one millisecond remains, so Poll reports nothing. The end lies exactly at the
    // loaded length, and Position already reads 10000 before Poll notices it.
    clock.Advance(9999ms);
    engine.Poll();
    EXPECT_EQ(ends, 0);
    clock.Advance(1ms);
    EXPECT_EQ(engine.Position(), 10'000ms);
    // Two polls after the end give one call, because the first poll leaves the engine Stopped and
    // the second finds nothing to report.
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

// With no track loaded, Play leaves the engine Stopped.
TEST_F(ClockEngineTest, NothingPlaysBeforeATrackIsLoaded) {
    ClockEngine empty(clock.Function());
    empty.Play();
    EXPECT_EQ(empty.State(), PlayState::Stopped);
}

}  // namespace
}  // namespace zorva
