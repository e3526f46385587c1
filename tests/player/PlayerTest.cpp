/*
 * Drives Player through transport, repeat, shuffle, seek, restore and volume calls against a
 * hand-moved clock, so a track ends only when a test advances the clock and then calls Poll. Every
 * playlist is made of fake entries with known lengths, so no file is read. Status() is the one
 * view checked: `index` is the selection, `playingIndex` the entry that sounds, and while stopped
 * the other fields describe the selection. The fixture counts each `changed` signal for the tests
 * that check what is announced.
 */
#include "player/Player.h"

#include <gtest/gtest.h>

#include <set>

#include "PlayerTestSupport.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

using test::FakeEntries;
using test::ManualClock;

class PlayerTest : public testing::Test {
protected:
    // The engine gets the manual clock's function, so every position the player reports is
    // measured on that clock; `changes` counts each `changed` signal from here on.
    PlayerTest() : player(std::make_unique<ClockEngine>(clock.Function()), 1234) {
        QObject::connect(&player, &Player::changed, [this] { ++changes; });
    }

    // Lets the playing track run to its end and the player move on.
    void FinishTrack() {
        // Advancing by exactly the time left puts the position on the track's length; Poll is what
        // notices the end and moves on, and without it the player would still report the old
        // track. For a 1000 ms track played from 0 the step is 1000 ms.
        clock.Advance(player.Status().length - player.Status().position);
        player.Poll();
    }

    // Declared before `player`, so it is built first and destroyed last; the engine holds a
    // function that reads this clock.
    ManualClock clock;
    Player player;
    int changes = 0;
};

TEST_F(PlayerTest, PlaysThroughTheListAndStopsAtItsEndWithoutRepeat) {
    player.SetPlaylist(FakeEntries({1000ms, 2000ms, 3000ms}));
    player.Play();
    EXPECT_EQ(player.Status().playingIndex, 0);
    FinishTrack();
    EXPECT_EQ(player.Status().playingIndex, 1);
    EXPECT_EQ(player.Status().position, 0ms);
    FinishTrack();
    EXPECT_EQ(player.Status().index, 2);
    FinishTrack();

    // With no repeat, finishing the last entry stops the player; since it is stopped, `length` is
    // that of the selected third entry.
    const PlayerStatus end = player.Status();
    EXPECT_EQ(end.state, PlayState::Stopped);
    EXPECT_EQ(end.index, 2) << "the last entry stays selected";
    EXPECT_EQ(end.length, 3000ms);
}

TEST_F(PlayerTest, RepeatStartsTheListAgain) {
    player.SetPlaylist(FakeEntries({1000ms, 1000ms}));
    player.SetRepeat(true);
    player.Play();
    FinishTrack();
    // Two 1000 ms tracks: the second FinishTrack ends the last entry, and repeat sends play back
    // to entry 0 instead of stopping.
    FinishTrack();
    EXPECT_EQ(player.Status().state, PlayState::Playing);
    EXPECT_EQ(player.Status().playingIndex, 0);
}

TEST_F(PlayerTest, PlayResumesAPauseButStartsAnotherSelectionFromTheBeginning) {
    player.SetPlaylist(FakeEntries({10'000ms, 10'000ms, 10'000ms}));
    player.Play();
    clock.Advance(4000ms);
    player.TogglePause();
    EXPECT_EQ(player.Status().state, PlayState::Paused);
    player.Play();
    EXPECT_EQ(player.Status().state, PlayState::Playing);
    EXPECT_EQ(player.Status().position, 4000ms);

    player.Play();
    EXPECT_EQ(player.Status().position, 0ms) << "play while playing starts the track again";

    clock.Advance(3000ms);
    player.Select(2);
    const PlayerStatus selected = player.Status();
    EXPECT_EQ(selected.index, 2);
    EXPECT_EQ(selected.playingIndex, 0) << "selecting does not start the entry";
    EXPECT_EQ(selected.position, 3000ms);
    player.Play();
    EXPECT_EQ(player.Status().playingIndex, 2);
    EXPECT_EQ(player.Status().position, 0ms);
}

TEST_F(PlayerTest, ManualStepsWrapAndOnlySelectWhileStopped) {
    player.SetPlaylist(FakeEntries({1000ms, 1000ms, 1000ms}));
    // From a stopped player at entry 0, Previous wraps to the last index, 2, and only moves the
    // selection.
    player.Previous();
    EXPECT_EQ(player.Status().index, 2);
    EXPECT_EQ(player.Status().state, PlayState::Stopped);
    player.Next();
    EXPECT_EQ(player.Status().index, 0);

    player.PlayIndex(2);
    player.Next();
    EXPECT_EQ(player.Status().playingIndex, 0) << "next wraps even without repeat";
    player.Previous();
    EXPECT_EQ(player.Status().playingIndex, 2);
}

TEST_F(PlayerTest, ShuffleRoundPlaysEveryEntryOnceAndRepeatBeginsANewRound) {
    constexpr int COUNT = 7;
    player.SetPlaylist(FakeEntries(std::vector<std::chrono::milliseconds>(COUNT, 1000ms)));
    player.SetShuffle(true);
    // The round starts with the entry asked for, so index 3 plays first and the other six follow
    // in shuffled order.
    player.PlayIndex(3);

    std::vector<int> round{player.Status().playingIndex};
    for (int i = 1; i < COUNT; ++i) {
        FinishTrack();
        round.push_back(player.Status().playingIndex);
    }
    EXPECT_EQ(round.front(), 3);
    EXPECT_EQ(std::set<int>(round.begin(), round.end()).size(), std::size_t{COUNT}) << "no repeats";
    EXPECT_NE(round, std::vector<int>({3, 4, 5, 6, 0, 1, 2})) << "shuffled, not in list order";

    player.Previous();
    EXPECT_EQ(player.Status().playingIndex, round[COUNT - 2]) << "previous walks back the round";
    player.Next();
    EXPECT_EQ(player.Status().playingIndex, round[COUNT - 1]);

    player.SetRepeat(true);
    // This finishes the last entry of the first round; with repeat now on, a second round starts
    // instead of a stop.
    FinishTrack();
    const int firstOfNextRound = player.Status().playingIndex;
    EXPECT_EQ(player.Status().state, PlayState::Playing);
    EXPECT_NE(firstOfNextRound, round.back()) << "a new round does not repeat the last entry";
    std::set<int> second{firstOfNextRound};
    for (int i = 1; i < COUNT; ++i) {
        FinishTrack();
        second.insert(player.Status().playingIndex);
    }
    EXPECT_EQ(second.size(), std::size_t{COUNT});

    player.SetRepeat(false);
    FinishTrack();
    EXPECT_EQ(player.Status().state, PlayState::Stopped) << "without repeat the round ends";
}

TEST_F(PlayerTest, SeekAnswersAsTheJumpToTimeMessage) {
    player.SetPlaylist(FakeEntries({5000ms, 5000ms}));
    // Seek answers -1 when nothing plays, 0 for a position inside the track and 1 past its end;
    // the 9000 ms jump is past the 5000 ms track, so the next Poll moves on.
    EXPECT_EQ(player.Seek(1000ms), -1) << "stopped";
    player.Play();
    EXPECT_EQ(player.Seek(1000ms), 0);
    EXPECT_EQ(player.Status().position, 1000ms);
    EXPECT_EQ(player.Seek(9000ms), 1) << "past the end";
    player.Poll();
    EXPECT_EQ(player.Status().playingIndex, 1) << "the track ended and the next one began";
}

TEST_F(PlayerTest, RestoreLeavesThePlayerPausedAtTheSavedPosition) {
    player.SetPlaylist(FakeEntries({5000ms, 8000ms, 5000ms}));
    player.Restore(1, 3500ms);
    PlayerStatus status = player.Status();
    EXPECT_EQ(status.state, PlayState::Paused);
    EXPECT_EQ(status.index, 1);
    EXPECT_EQ(status.position, 3500ms);
    player.Play();
    clock.Advance(100ms);
    EXPECT_EQ(player.Status().position, 3600ms);

    player.Restore(2, 0ms);
    status = player.Status();
    EXPECT_EQ(status.index, 2);

    player.Stop();
    // Entry 0 is 5000 ms long, so 99000 ms cannot be restored and the player stays stopped; the
    // selection still moves to 0, which the next check shows once index 7 has been ignored.
    player.Restore(0, 99'000ms);
    EXPECT_EQ(player.Status().state, PlayState::Stopped) << "a position past the track is dropped";
    player.Restore(7, 0ms);
    EXPECT_EQ(player.Status().index, 0) << "an index out of range is ignored";
}

TEST_F(PlayerTest, EmptyListAndOutOfRangeRequestsChangeNothing) {
    player.Play();
    player.Next();
    player.Previous();
    player.TogglePause();
    PlayerStatus status = player.Status();
    EXPECT_EQ(status.state, PlayState::Stopped);
    EXPECT_EQ(status.count, 0);
    EXPECT_EQ(status.length, 0ms);
    EXPECT_FALSE(player.EntryPath(0));

    player.SetPlaylist(FakeEntries({1000ms}));
    player.Select(5);
    player.Select(-1);
    player.PlayIndex(1);
    EXPECT_EQ(player.Status().index, 0);
    EXPECT_EQ(player.Status().state, PlayState::Stopped);
    EXPECT_FALSE(player.EntryTitleAt(1));
    EXPECT_EQ(player.EntryTitleAt(0), "Track 0");
}

TEST_F(PlayerTest, VolumeIsClampedAndChangesAreAnnounced) {
    const int before = changes;
    player.SetVolume(300);
    EXPECT_EQ(player.Status().volume, 255);
    player.SetVolume(-5);
    EXPECT_EQ(player.Status().volume, 0);
    player.SetShuffle(true);
    player.SetShuffle(true);
    // Worked count: 300 clamped to 255 is one change, -5 clamped to 0 another, the first
    // SetShuffle(true) a third, and the repeated one adds none.
    EXPECT_EQ(changes, before + 3) << "setting a flag to its own value is no change";
}

TEST_F(PlayerTest, StatusDescribesThePlayingEntryRatherThanTheSelection) {
    auto entries = FakeEntries({4000ms, 6000ms});
    entries[0].info.title = "Erstes";
    entries[0].info.sampleRateHz = 44100;
    entries[1].info.title = "Zweites";
    entries[1].info.sampleRateHz = 22050;
    player.SetPlaylist(entries);
    player.Play();
    player.Select(1);
    PlayerStatus status = player.Status();
    EXPECT_EQ(status.title, "Erstes");
    EXPECT_EQ(status.sampleRateHz, 44100);
    EXPECT_EQ(status.length, 4000ms);
    player.Stop();
    status = player.Status();
    EXPECT_EQ(status.title, "Zweites") << "stopped: the selection";
    EXPECT_EQ(status.length, 6000ms);
}

// The total is kept as entries come, go and learn their lengths, not summed
// on each look; it must still be the sum.
TEST_F(PlayerTest, TheTotalLengthFollowsEveryChangeOfTheEntries) {
    player.SetPlaylist(FakeEntries({1000ms, 2000ms}));
    EXPECT_EQ(player.TotalLength(), 3000ms);
    player.AddEntries(FakeEntries({500ms}));
    EXPECT_EQ(player.TotalLength(), 3500ms);
    MediaInfo longer;
    longer.length = 4000ms;
    // Only the update whose path matches entry 1 applies: 3500 - 2000 + 4000 = 5500 ms. The one
    // for index 0 names a path other than entry 0's /music/0.wav.
    player.SetEntryInfo({{1, "/music/1.wav", longer}, {0, "/elsewhere.wav", longer}});
    EXPECT_EQ(player.TotalLength(), 5500ms) << "entry 1 grew by 2 s; the stale update is dropped";
    player.SetPlaylist({});
    EXPECT_EQ(player.TotalLength(), 0ms);
}

}  // namespace
}  // namespace zorva
