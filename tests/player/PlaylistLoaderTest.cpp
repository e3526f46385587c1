// A playlist that shows at once and fills its names in from the background.

#include "player/PlaylistLoader.h"

#include <gtest/gtest.h>

#include <QTreeView>
#include <filesystem>
#include <mutex>

#include "PlayerTestSupport.h"
#include "player/MainWindow.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

namespace fs = std::filesystem;

// Each test starts from 40 WAV files under music/. File i is tagged "Titel i" by "Band" and lasts
// 200 + i ms, so entry i should be named "Band - Titel i" with that length.
class PlaylistLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < COUNT; ++i) {
            const std::string path = dir.File("music/" + Name(i) + ".wav");
            fs::create_directories(fs::path(path).parent_path());
            ASSERT_TRUE(zorva::WriteTaggedWav(
                path, {"Titel " + std::to_string(i), "Band", {}, zorva::WavTagKind::Id3v2},
                {200 + i, 8000, 1, 440}));
            files.push_back(path);
        }
    }

    // Index 0 gives "track100"; an entry whose file cannot be read is named after this stem.
    static std::string Name(int i) { return "track" + std::to_string(100 + i); }

    static bool AllNamed(const Player& player) {
        const auto entries = player.Entries();
        // rfind from position 0 can only match at the start, so this tests the title's prefix.
        return std::all_of(entries.begin(), entries.end(), [](const PlaylistEntry& entry) {
            return entry.infoKnown && entry.title.rfind("Band - Titel ", 0) == 0;
        });
    }

    // A first run that reads every file and leaves the tag cache behind.
    void RunOnce() {
        Player player(std::make_unique<ClockEngine>(clock.Function()));
        PlaylistLoader loader(player, cacheFile, 2);
        bool done = false;
        QObject::connect(&loader, &PlaylistLoader::done, [&] { done = true; });
        // Unlike the 5 in the next test, which has its entry read before Replace returns, -1 asks
        // for no entry to be read ahead.
        loader.Replace(files, -1);
        // ASSERTs in this helper only return from it, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return done; }));
        ASSERT_TRUE(fs::exists(cacheFile)) << "saved once everything was read";
    }

    static constexpr int COUNT = 40;
    test::TempDir dir;
    // Built from `dir`, which is declared just above and so already exists.
    const std::string cacheFile = dir.File("state/player-tags.cache");
    std::vector<std::string> files;
    test::ManualClock clock;
};

TEST_F(PlaylistLoaderTest, TheListShowsAtOnceAndTheNamesFollow) {
    Player player(std::make_unique<ClockEngine>(clock.Function()));
    PlaylistLoader loader(player, cacheFile, 3);
    MainWindow window(player);
    auto* list = window.findChild<QTreeView*>(QStringLiteral("playlist"));
    ASSERT_NE(list, nullptr);

    // Replace fills the player before it returns, with all 40 entries and entry 5 already read;
    // the other names arrive later through this thread's events.
    loader.Replace(files, 5);
    ASSERT_EQ(player.Count(), COUNT);
    const auto chosen = player.EntryAt(5);
    EXPECT_TRUE(chosen->infoKnown) << "the entry to start with is read before";
    EXPECT_EQ(chosen->title, "Band - Titel 5");
    EXPECT_EQ(chosen->info.length, 205ms);

    ASSERT_TRUE(test::ProcessEventsUntil([&] { return AllNamed(player); }));
    for (int i = 0; i < COUNT; ++i) {
        const auto entry = player.EntryAt(i);
        EXPECT_EQ(entry->title, "Band - Titel " + std::to_string(i));
        EXPECT_EQ(entry->info.length, std::chrono::milliseconds{200 + i});
    }
    // The window's model is refreshed by hand before its rows are read; column 1 holds the title.
    window.Refresh();
    ASSERT_EQ(list->model()->rowCount(), COUNT);
    EXPECT_EQ(list->model()->index(COUNT - 1, 1).data().toString(),
              QStringLiteral("Band - Titel 39"));
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return loader.Done(); }));
}

TEST_F(PlaylistLoaderTest, ARestartTakesTheNamesFromTheCacheUnlessAFileChanged) {
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    // Same size, same time: a file that looks unchanged is not opened again.
    const auto stamp = fs::last_write_time(files[0]);
    ASSERT_TRUE(zorva::WriteTaggedWav(files[0], {"Titel X", "Band", {}, zorva::WavTagKind::Id3v2},
                                      {200, 8000, 1, 440}));
    fs::last_write_time(files[0], stamp);
    // A file rewritten since is.
    ASSERT_TRUE(zorva::WriteTaggedWav(files[1], {"Titel Y", "Band", {}, zorva::WavTagKind::Id3v2},
                                      {201, 8000, 1, 440}));
    // File 1 gets a time 5 s later than the cached one, so the loader reads it again.
    fs::last_write_time(files[1], stamp + std::chrono::seconds(5));

    Player player(std::make_unique<ClockEngine>(clock.Function()));
    PlaylistLoader loader(player, cacheFile, 2);
    bool done = false;
    QObject::connect(&loader, &PlaylistLoader::done, [&] { done = true; });
    loader.Replace(files, -1);
    // Both entries are named straight from the cache; only the background check replaces file 1's
    // title.
    EXPECT_TRUE(AllNamed(player)) << "named from the cache at once";
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return done; }));
    EXPECT_EQ(player.EntryAt(0)->title, "Band - Titel 0") << "from the cache";
    EXPECT_EQ(player.EntryAt(1)->title, "Band - Titel Y") << "checked and read again";
}

// A restart takes every name from the cache before any file is looked at;
// the looks follow in the background and correct what changed since.
TEST_F(PlaylistLoaderTest, ARestoredListIsNamedAtOnceAndTheFilesAreCheckedAfter) {
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    // File 2 is removed and file 3 rewritten with a later time, so the background checks find one
    // file gone and one changed.
    fs::remove(files[2]);
    const auto stamp = fs::last_write_time(files[3]);
    ASSERT_TRUE(zorva::WriteTaggedWav(files[3], {"Neu", "Band", {}, zorva::WavTagKind::Id3v2},
                                      {203, 8000, 1, 440}));
    fs::last_write_time(files[3], stamp + std::chrono::seconds(5));

    Player player(std::make_unique<ClockEngine>(clock.Function()));
    std::mutex toldMutex;
    std::vector<std::string> told;
    // The lock lets the callback run on any thread while the test reads `told` once done has come.
    PlaylistLoader loader(player, cacheFile, 2, nullptr, [&](const std::string& line) {
        std::lock_guard lock(toldMutex);
        told.push_back(line);
    });
    bool done = false;
    QObject::connect(&loader, &PlaylistLoader::done, [&] { done = true; });
    // Restore answers 5 for the index 5 given, and it names all 40 entries from the cache before
    // returning.
    EXPECT_EQ(loader.Restore(files, 5), 5);
    ASSERT_EQ(player.Count(), COUNT) << "a file gone since keeps its place";
    EXPECT_TRUE(loader.Named());
    // No event has run: every name came from the cache within Restore.
    for (int i = 0; i < COUNT; ++i) {
        const auto entry = player.EntryAt(i);
        EXPECT_TRUE(entry->infoKnown) << i;
        EXPECT_EQ(entry->title, "Band - Titel " + std::to_string(i));
        EXPECT_EQ(entry->path, files[static_cast<std::size_t>(i)]);
    }

    ASSERT_TRUE(test::ProcessEventsUntil([&] { return done; }));
    EXPECT_EQ(player.EntryAt(3)->title, "Band - Neu") << "changed since: read again";
    // The missing file keeps its entry, is named after its stem, is marked unreadable, and is
    // reported once through the callback.
    EXPECT_EQ(player.EntryAt(2)->title, Name(2)) << "gone: named after its file";
    EXPECT_FALSE(player.EntryAt(2)->info.readable);
    EXPECT_EQ(player.EntryAt(4)->title, "Band - Titel 4");
    std::lock_guard lock(toldMutex);
    EXPECT_EQ(told, std::vector<std::string>{"Datei nicht gefunden: " + files[2]});
}

// The list can grow past what the cache held: the new entries are read, the
// old ones come from the cache, and the cache keeps both for the next run.
TEST_F(PlaylistLoaderTest, AListLongerThanTheCachedOneReadsOnlyTheNewFiles) {
    // The first run caches only the 20 files of the first half.
    const std::vector<std::string> firstHalf(files.begin(), files.begin() + COUNT / 2);
    {
        Player player(std::make_unique<ClockEngine>(clock.Function()));
        PlaylistLoader loader(player, cacheFile, 2);
        bool done = false;
        QObject::connect(&loader, &PlaylistLoader::done, [&] { done = true; });
        loader.Replace(firstHalf, -1);
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return done; }));
    }
    Player player(std::make_unique<ClockEngine>(clock.Function()));
    PlaylistLoader loader(player, cacheFile, 2);
    bool done = false;
    QObject::connect(&loader, &PlaylistLoader::done, [&] { done = true; });
    loader.Replace(files, -1);
    EXPECT_TRUE(player.EntryAt(COUNT / 2 - 1)->infoKnown) << "cached";
    // What the readers found reaches the player through this thread's
    // events, none of which has run yet.
    EXPECT_FALSE(player.EntryAt(COUNT / 2)->infoKnown) << "new";
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return done; }));
    EXPECT_TRUE(AllNamed(player));

    // Loading the cache again shows 40 records: the 20 kept and the 20 read in this run.
    TagCache cache(cacheFile);
    ASSERT_TRUE(cache.Load());
    EXPECT_EQ(cache.Size(), static_cast<std::size_t>(COUNT));
}

TEST_F(PlaylistLoaderTest, NamesForAListThatWasReplacedMeanwhileAreDropped) {
    Player player(std::make_unique<ClockEngine>(clock.Function()));
    PlaylistLoader loader(player, "", 2);
    // done() comes queued behind every batch read, the first list's included.
    bool allDelivered = false;
    QObject::connect(&loader, &PlaylistLoader::done, [&] { allDelivered = true; });
    // The second Replace comes before any event runs, so results for the first 40 files are still
    // on their way.
    loader.Replace(files, -1);
    const std::vector<std::string> other = {files[3], files[4]};
    loader.Replace(other, -1);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return allDelivered && AllNamed(player); }));
    // Whatever of the first list still arrived went nowhere.
    ASSERT_EQ(player.Count(), 2);
    EXPECT_EQ(player.EntryAt(0)->title, "Band - Titel 3");
    EXPECT_EQ(player.EntryAt(1)->title, "Band - Titel 4");

    // Add appends after the two entries, so file 7 lands at index 2 and is read in the background.
    loader.Add({files[7]});
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return AllNamed(player); }));
    EXPECT_EQ(player.EntryAt(2)->title, "Band - Titel 7");
}

}  // namespace
}  // namespace zorva
