/*
 * Saves and restores the player's state on disk. SaveState writes a small head file and, in the
 * current layout, a list file that the head names. LoadState reads both and classifies the result
 * as Read, Missing, Damaged or TooLarge, and RestoreState also moves a bad file aside and reports
 * it once. StateSaver ties this to a live Player: each SaveNow writes the head, but the list only
 * when the playlist changed. CaptureState snapshots a Player. The Player tests run on ClockEngine
 * driven by a manual clock, so positions come out exact.
 */
#include "player/PlayerState.h"
#include "player/StateSaver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerTestSupport.h"
#include "tests/support/TestWorld.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(PlayerState, SavedStateComesBackWhole) {
    TempDir dir;
    // Every field is set away from its default so the equality check covers them all. The nested
    // path checks that SaveState creates folders.
    SavedState state;
    state.files = {"/music/Grüße.mp3", "/music/b c.flac"};
    state.index = 1;
    state.position = 123'456ms;
    state.volume = 77;
    state.shuffle = true;
    state.repeat = true;
    const std::string path = dir.File("deep/er/state.json");
    ASSERT_TRUE(SaveState(path, state)) << "folders are made as needed";

    const LoadedState loaded = LoadState(path);
    ASSERT_EQ(loaded.result, LoadedState::Result::Read);
    EXPECT_EQ(loaded.state, state);
}

// Linux file names are bytes, and the list keeps them so: a name in
// windows-1252 (or any bytes but NUL) comes back as it was, as does a
// newline inside a name.
TEST(PlayerState, PathsComeBackAsTheFileSystemsBytes) {
    TempDir dir;
    SavedState state;
    // The names hold bytes that are not valid UTF-8 and an embedded newline, and they must come
    // back unchanged.
    state.files = {"/music/caf\xE9.wav", "/music/\xFF\xFE odd.wav", "/music/two\nlines.wav",
                   "/music/Grüße.wav"};
    const std::string path = dir.File("state.json");
    ASSERT_TRUE(SaveState(path, state));
    const LoadedState loaded = LoadState(path);
    ASSERT_EQ(loaded.result, LoadedState::Result::Read);
    EXPECT_EQ(loaded.state.files, state.files);
}

TEST(PlayerState, TheFileKeepsThePositionInWholeMilliseconds) {
    TempDir dir;
    // As earlier runs wrote it.
    test::WriteFile(dir.File("old.json"),
                    R"({"format": 1, "files": ["/music/a.mp3"], "index": 0,
                        "positionMs": 61500, "volume": 200, "shuffle": false, "repeat": false})");
    // The older single-file layout, with the list inline, still reads. Its position is whole
    // milliseconds, and no list file is named.
    const LoadedState loaded = LoadState(dir.File("old.json"));
    ASSERT_EQ(loaded.result, LoadedState::Result::Read);
    EXPECT_EQ(loaded.state.position, 61'500ms);
    EXPECT_EQ(loaded.state.files, std::vector<std::string>{"/music/a.mp3"});
    EXPECT_FALSE(loaded.list) << "the earlier layout names no list file";

    SavedState state;
    state.position = 2min;
    ASSERT_TRUE(SaveState(dir.File("new.json"), state));
    // Two minutes is written as 120000.
    EXPECT_NE(test::ReadFile(dir.File("new.json")).find(R"("positionMs": 120000)"),
              std::string::npos);
}

TEST(PlayerState, MissingDamagedAndOversizedFilesAreToldApart) {
    TempDir dir;
    using Result = LoadedState::Result;
    // A missing file, broken JSON and JSON without a format mark each give a distinct result.
    EXPECT_EQ(LoadState(dir.File("none.json")).result, Result::Missing);
    test::WriteFile(dir.File("garbage.json"), "{ not json");
    EXPECT_EQ(LoadState(dir.File("garbage.json")).result, Result::Damaged);
    test::WriteFile(dir.File("other.json"), R"({"files": ["/a.mp3"]})");
    EXPECT_EQ(LoadState(dir.File("other.json")).result, Result::Damaged) << "no format mark";
    // /proc allows no new folders there, so SaveState must return false.
    EXPECT_FALSE(SaveState("/proc/forbidden/state.json", SavedState{}));

    // The list a head names must be there, whole and unchanged.
    SavedState state;
    state.files = {"/music/a.wav", "/music/b.wav"};
    const std::string path = dir.File("state.json");
    ASSERT_TRUE(SaveState(path, state));
    const LoadedState good = LoadState(path);
    ASSERT_TRUE(good.list);
    // list->file is a name joined to the folder that holds the head.
    const std::string list = dir.File(good.list->file);
    const std::string bytes = test::ReadFile(list);
    std::string flipped = bytes;
    flipped[9] = 'c';
    // One byte changed, one byte cut and one byte added each make the head Damaged, so the loader
    // notices any change to the list's bytes.
    const std::string damaged[] = {flipped, bytes.substr(0, bytes.size() - 1), bytes + "x"};
    for (const std::string& content : damaged) {
        test::WriteFile(list, content);
        EXPECT_EQ(LoadState(path).result, Result::Damaged) << content;
    }
    // The original list is put back so the count test below fails for the count alone.
    test::WriteFile(list, bytes);
    // A head whose count no list of its size can hold is damage, not a size
    // to make room for.
    const std::string head = test::ReadFile(path);
    const std::string count = "\"count\": 2";
    ASSERT_NE(head.find(count), std::string::npos) << head;
    std::string claiming = head;
    // A count of 4e15 entries is far beyond what a two-entry list file holds. Restoring the head
    // afterwards and getting Read shows that this field alone caused the Damaged.
    claiming.replace(head.find(count), count.size(), "\"count\": 4000000000000000");
    test::WriteFile(path, claiming);
    EXPECT_EQ(LoadState(path).result, Result::Damaged);
    test::WriteFile(path, head);
    EXPECT_EQ(LoadState(path).result, Result::Read);
    // A head whose list file is gone is Damaged, not Missing.
    std::filesystem::remove(list);
    EXPECT_EQ(LoadState(path).result, Result::Damaged) << "the list is gone";

    // Refused by its size alone, never read: the file is sparse.
    const std::string huge = dir.File("huge.json");
    test::WriteFile(huge, "{");
    // resize_file extends the file one byte past MAX_STATE_BYTES without writing data, and the
    // size alone must give TooLarge.
    std::filesystem::resize_file(huge, MAX_STATE_BYTES + 1);
    EXPECT_EQ(LoadState(huge).result, Result::TooLarge);
}

TEST(PlayerState, ADamagedFileIsKeptBesideAndToldOnce) {
    TempDir dir;
    const std::string path = dir.File("player-state.json");
    std::vector<std::string> told;
    const auto report = [&](const std::string& line) { told.push_back(line); };

    test::WriteFile(path, R"({"format": 1, "files": ["/music/a.mp3"], "index": )");
    // Truncated JSON gives Damaged with an empty state and exactly one reported line naming the
    // .bad file. The original path is gone, and .bad holds its bytes unchanged.
    const LoadedState damaged = RestoreState(path, report);
    EXPECT_EQ(damaged.result, LoadedState::Result::Damaged);
    EXPECT_TRUE(damaged.state.files.empty()) << "the player starts empty";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("beschädigt"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(path + ".bad"), std::string::npos) << told[0];
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(test::ReadFile(path + ".bad"),
              R"({"format": 1, "files": ["/music/a.mp3"], "index": )");

    // Nothing left to tell at the next start.
    EXPECT_EQ(RestoreState(path, report).result, LoadedState::Result::Missing);
    EXPECT_EQ(told.size(), 1u);

    test::WriteFile(path, "{");
    std::filesystem::resize_file(path, MAX_STATE_BYTES + 1);
    // An oversized file is also moved aside and reported. A .bad of MAX_STATE_BYTES + 1 bytes
    // shows that the earlier .bad was replaced.
    EXPECT_EQ(RestoreState(path, report).result, LoadedState::Result::TooLarge);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("größer als 256 MB"), std::string::npos) << told[1];
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), MAX_STATE_BYTES + 1);
}

// A player that plays saves every few seconds: only the small head, while
// the list stays the file it was.
TEST(PlayerState, TheSaverWritesTheListOnlyWhenItChanged) {
    TempDir dir;
    const std::string path = dir.File("player-state.json");
    test::ManualClock clock;
    // ClockEngine moves only when clock.Advance is called, so the 1500 ms saved below is exact.
    Player player(std::make_unique<ClockEngine>(clock.Function()));
    player.SetPlaylist(test::FakeEntries({5000ms, 5000ms}));
    StateSaver saver(player, path, {});
    saver.SaveNow();
    const LoadedState first = LoadState(path);
    ASSERT_TRUE(first.list);
    const std::string list = dir.File(first.list->file);
    // The list's time is set back an hour, so any rewrite shows up as a changed time.
    const auto longAgo = std::filesystem::last_write_time(list) - 1h;
    std::filesystem::last_write_time(list, longAgo);

    player.PlayIndex(1);
    clock.Advance(1500ms);
    saver.SaveNow();
    const LoadedState playing = LoadState(path);
    EXPECT_EQ(playing.state.index, 1);
    EXPECT_EQ(playing.state.position, 1500ms);
    // The head still names the same list entry as before.
    EXPECT_EQ(playing.list, first.list);
    EXPECT_EQ(std::filesystem::last_write_time(list), longAgo) << "the list was not written again";

    // A changed playlist gets a new list file, and the one it replaced is removed.
    player.AddEntries(test::FakeEntries({1000ms}));
    saver.SaveNow();
    const LoadedState grown = LoadState(path);
    ASSERT_TRUE(grown.list);
    EXPECT_EQ(grown.state.files.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(list)) << "the list it replaced is gone";

    // After a restore, the list read is the list kept.
    Player restored(std::make_unique<ClockEngine>(clock.Function()));
    StateSaver next(restored, path, {});
    // The order is Load, then SetPlaylist with the same three entries, then Restored. After that
    // the next save must leave the restored list's file untouched.
    const auto loaded = next.Load();
    ASSERT_TRUE(loaded);
    restored.SetPlaylist(test::FakeEntries({5000ms, 5000ms, 1000ms}));
    next.Restored();
    const std::string grownList = dir.File(grown.list->file);
    const auto grownAgo = std::filesystem::last_write_time(grownList) - 1h;
    std::filesystem::last_write_time(grownList, grownAgo);
    restored.SetVolume(3);
    next.SaveNow();
    EXPECT_EQ(LoadState(path).state.volume, 3);
    EXPECT_EQ(std::filesystem::last_write_time(grownList), grownAgo);

    // A list given anew replaces the restored one's file.
    restored.SetPlaylist(test::FakeEntries({1000ms}));
    // The head now lists one file, and the restored list's file has been removed.
    next.SaveNow();
    EXPECT_EQ(LoadState(path).state.files.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(grownList));
}

TEST(PlayerState, DefaultPathFollowsXdgStateHome) {
    {
        // ScopedEnv sets the variable for its scope. XDG_STATE_HOME takes precedence when set.
        ScopedEnv state("XDG_STATE_HOME", "/srv/state");
        EXPECT_EQ(DefaultStatePath(), "/srv/state/zorva/player-state.json");
    }
    // nullopt unsets the variable, so the path falls back to HOME plus ".local/state".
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
    // Select moves the selection without playing it, so the capture still takes the playing index
    // 1 and its 2500 ms.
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
    // Once stopped, the capture takes the selected index 2 at position 0.
    state = CaptureState(player);
    EXPECT_EQ(state.index, 2) << "stopped: the selection, from its start";
    EXPECT_EQ(state.position, 0ms);
}

}  // namespace
}  // namespace zorva
