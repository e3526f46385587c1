#include "player/PlayerState.h"

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "tests/support/TestWorld.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(PlayerState, SavedStateComesBackWhole) {
    TempDir dir;
    SavedState state;
    state.files = {"/music/Grüße.mp3", "/music/b c.flac"};
    state.index = 1;
    state.position = 123'456ms;
    state.volume = 77;
    state.shuffle = true;
    state.repeat = true;
    const std::string path = dir.File("deep/er/state.json");
    ASSERT_TRUE(SaveState(path, state)) << "folders are made as needed";

    const auto loaded = LoadState(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->files, state.files);
    EXPECT_EQ(loaded->index, 1);
    EXPECT_EQ(loaded->position, 123'456ms);
    EXPECT_EQ(loaded->volume, 77);
    EXPECT_TRUE(loaded->shuffle);
    EXPECT_TRUE(loaded->repeat);
}

TEST(PlayerState, TheFileKeepsThePositionInWholeMilliseconds) {
    TempDir dir;
    // As earlier runs wrote it.
    test::WriteFile(dir.File("old.json"),
                    R"({"format": 1, "files": ["/music/a.mp3"], "index": 0,
                        "positionMs": 61500, "volume": 200, "shuffle": false, "repeat": false})");
    const auto loaded = LoadState(dir.File("old.json"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->position, 61'500ms);

    SavedState state;
    state.position = 2min;
    ASSERT_TRUE(SaveState(dir.File("new.json"), state));
    EXPECT_NE(test::ReadFile(dir.File("new.json")).find(R"("positionMs": 120000)"),
              std::string::npos);
}

TEST(PlayerState, MissingOrForeignFilesGiveNothing) {
    TempDir dir;
    EXPECT_FALSE(LoadState(dir.File("none.json")));
    test::WriteFile(dir.File("garbage.json"), "{ not json");
    EXPECT_FALSE(LoadState(dir.File("garbage.json")));
    test::WriteFile(dir.File("other.json"), R"({"files": ["/a.mp3"]})");
    EXPECT_FALSE(LoadState(dir.File("other.json"))) << "no format mark";
    EXPECT_FALSE(SaveState("/proc/forbidden/state.json", SavedState{}));
}

TEST(PlayerState, DefaultPathFollowsXdgStateHome) {
    {
        ScopedEnv state("XDG_STATE_HOME", "/srv/state");
        EXPECT_EQ(DefaultStatePath(), "/srv/state/zorva/player-state.json");
    }
    ScopedEnv state("XDG_STATE_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/anna");
    EXPECT_EQ(DefaultStatePath(), "/home/anna/.local/state/zorva/player-state.json");
}

TEST(PlayerState, CaptureTakesThePlayingEntryAndItsPosition) {
    test::ManualClock clock;
    Player player(std::make_unique<ClockEngine>(clock.Function()));
    player.SetPlaylist(test::FakeEntries({5000ms, 5000ms, 5000ms}));
    player.SetVolume(12);
    player.SetRepeat(true);
    player.PlayIndex(1);
    clock.Advance(2500ms);
    player.Select(2);

    SavedState state = CaptureState(player);
    EXPECT_EQ(state.files,
              (std::vector<std::string>{"/music/0.wav", "/music/1.wav", "/music/2.wav"}));
    EXPECT_EQ(state.index, 1);
    EXPECT_EQ(state.position, 2500ms);
    EXPECT_EQ(state.volume, 12);
    EXPECT_TRUE(state.repeat);
    EXPECT_FALSE(state.shuffle);

    player.Stop();
    state = CaptureState(player);
    EXPECT_EQ(state.index, 2) << "stopped: the selection, from its start";
    EXPECT_EQ(state.position, 0ms);
}

}  // namespace
}  // namespace zorva
