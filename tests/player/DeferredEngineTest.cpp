// The engine is chosen (and libmpv opened) when something is to be heard,
// not when the player starts.

#include "player/DeferredEngine.h"

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "player/ClockEngine.h"
#include "player/Player.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

// Make builds a DeferredEngine whose factory counts each call in choices and returns a ClockEngine
// reported as "Uhr". Every report line is collected in told.
class DeferredEngineTest : public testing::Test {
protected:
    std::unique_ptr<DeferredEngine> Make() {
        return std::make_unique<DeferredEngine>(
            [this] {
                ++choices;
                return EngineChoice{std::make_unique<ClockEngine>(clock.Function()), "Uhr"};
            },
            [this](const std::string& line) { told.push_back(line); });
    }

    test::ManualClock clock;
    int choices = 0;
    std::vector<std::string> told;
};

TEST_F(DeferredEngineTest, ARestoredSessionWaitsPausedWithoutChoosingAndResumesWhereItWas) {
    auto owned = Make();
    // The reference is taken before the unique_ptr moves into the player; moving the pointer
    // leaves the engine object where it is.
    DeferredEngine& engine = *owned;
    Player player(std::move(owned));
    player.SetPlaylist(test::FakeEntries({5000ms, 5000ms}));
    player.SetVolume(40);
    // The session is restored to entry 1 at 2500 ms. The deferred engine answers state, position
    // and volume itself while no real engine exists, so Poll chooses nothing.
    player.Restore(1, 2500ms);
    player.Poll();
    EXPECT_EQ(choices, 0) << "nothing to hear yet";
    EXPECT_EQ(engine.Real(), nullptr);
    PlayerStatus status = player.Status();
    EXPECT_EQ(status.state, PlayState::Paused);
    EXPECT_EQ(status.position, 2500ms);
    EXPECT_EQ(status.volume, 40);

    // Resuming must be heard at once, so the choice happens inside TogglePause rather than at the
    // next Poll. The position carries over: 2500 + 1000 = 3500 ms.
    player.TogglePause();
    EXPECT_EQ(choices, 1) << "resuming is heard at once";
    ASSERT_NE(engine.Real(), nullptr);
    EXPECT_EQ(told, std::vector<std::string>{"Uhr"});
    clock.Advance(1000ms);
    status = player.Status();
    EXPECT_EQ(status.state, PlayState::Playing);
    EXPECT_EQ(status.position, 3500ms);
    EXPECT_EQ(engine.Real()->Volume(), 40) << "the volume set before was handed over";
}

TEST_F(DeferredEngineTest, AStartIsChosenOnTheNextHeartbeatAndOnlyOnce) {
    auto owned = Make();
    DeferredEngine& engine = *owned;
    Player player(std::move(owned));
    player.SetPlaylist(test::FakeEntries({1000ms, 1000ms}));
    // Play from stopped only reports Playing; the choice waits for Poll.
    player.Play();
    EXPECT_EQ(player.Status().state, PlayState::Playing);
    EXPECT_EQ(choices, 0);
    player.Poll();
    EXPECT_EQ(choices, 1);
    ASSERT_NE(engine.Real(), nullptr);
    EXPECT_EQ(engine.Real()->State(), PlayState::Playing);
    // The end of a track reaches the player through the chosen engine.
    clock.Advance(1001ms);
    player.Poll();
    EXPECT_EQ(player.Status().playingIndex, 1);
    player.Next();
    player.Poll();
    EXPECT_EQ(choices, 1);
}

TEST_F(DeferredEngineTest, StoppedAndSeekingBeforeAnyPlayChooseNothing) {
    auto owned = Make();
    Player player(std::move(owned));
    player.SetPlaylist(test::FakeEntries({1000ms}));
    // Seek returns -1 while stopped. Neither it nor Stop nor Poll causes a choice.
    EXPECT_EQ(player.Seek(500ms), -1) << "stopped";
    player.Stop();
    player.Poll();
    EXPECT_EQ(choices, 0);
}

}  // namespace
}  // namespace zorva
