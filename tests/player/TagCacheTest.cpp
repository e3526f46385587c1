// Tags read once: the cache file between runs, and what makes an entry stale.

#include "player/TagCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "player/Checksum.h"
#include "player/TagReader.h"
#include "protocol/ByteOrder.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;
using test::TempDir;

MediaInfo Info(const std::string& title, std::chrono::milliseconds length) {
    MediaInfo info;
    info.readable = true;
    info.title = title;
    info.artist = "Ärzte";
    info.album = "Live";
    info.length = length;
    info.bitrateKbps = 320;
    info.sampleRateHz = 44100;
    info.channels = 2;
    return info;
}

bool Same(const MediaInfo& a, const MediaInfo& b) {
    return a.readable == b.readable && a.title == b.title && a.artist == b.artist &&
           a.album == b.album && a.length == b.length && a.bitrateKbps == b.bitrateKbps &&
           a.sampleRateHz == b.sampleRateHz && a.channels == b.channels;
}

TEST(TagCache, WhatWasUsedComesBackInTheNextRunForTheSameStampOnly) {
    TempDir dir;
    const std::string file = dir.File("state/player-tags.cache");
    const FileStamp stamp{1234, 1'700'000'000'123'456'789ns};
    {
        TagCache cache(file);
        EXPECT_FALSE(cache.Load()) << "no file yet";
        cache.Put("/music/a.ogg", stamp, Info("Grüße", 61'000ms));
        cache.Put("/music/b.ogg", stamp, MediaInfo{});
        ASSERT_TRUE(cache.Save());
    }
    TagCache cache(file);
    ASSERT_TRUE(cache.Load());
    EXPECT_EQ(cache.Size(), 2u);
    const auto found = cache.Find("/music/a.ogg", stamp);
    ASSERT_TRUE(found);
    EXPECT_TRUE(Same(*found, Info("Grüße", 61'000ms)));
    ASSERT_TRUE(cache.Find("/music/b.ogg", stamp));
    EXPECT_FALSE(cache.Find("/music/b.ogg", stamp)->readable);
    EXPECT_FALSE(cache.Find("/music/a.ogg", {1235, stamp.modified})) << "size changed";
    EXPECT_FALSE(cache.Find("/music/a.ogg", {stamp.size, stamp.modified + 1ns})) << "rewritten";
    EXPECT_FALSE(cache.Find("/music/c.ogg", stamp));

    // Only what this run looked up or added is written back.
    cache.Put("/music/d.ogg", stamp, Info("Neu", 1000ms));
    ASSERT_TRUE(cache.Save());
    TagCache next(file);
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.Size(), 3u) << "a, b and d";
    EXPECT_TRUE(next.Find("/music/d.ogg", stamp));
}

// One record laid out by hand as earlier runs wrote it: times are whole
// nanoseconds (the stamp) and milliseconds (the length).
TEST(TagCache, AFileOfTheEarlierLayoutIsReadAndWrittenBackInTheNewOne) {
    std::string bytes = "ZORVATC1";
    const auto u32 = [&](std::uint32_t value) {
        for (const std::uint8_t byte : LittleEndian32Bytes(value))
            bytes.push_back(static_cast<char>(byte));
    };
    const auto i64 = [&](std::int64_t value) {
        u32(static_cast<std::uint32_t>(value));
        u32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32));
    };
    const auto text = [&](const std::string& value) {
        u32(static_cast<std::uint32_t>(value.size()));
        bytes += value;
    };
    text("/music/a.ogg");
    i64(1234);
    i64(1'700'000'000'123'456'789);
    u32(1);
    text("Titel");
    text("Band");
    text("Platte");
    i64(61'500);
    u32(320);
    u32(44100);
    u32(2);

    TempDir dir;
    const std::string file = dir.File("player-tags.cache");
    test::WriteFile(file, bytes);
    const FileStamp stamp{1234, 1'700'000'000'123'456'789ns};
    {
        TagCache cache(file);
        ASSERT_TRUE(cache.Load());
        const auto found = cache.Find("/music/a.ogg", stamp);
        ASSERT_TRUE(found) << "the stamp is read as nanoseconds";
        EXPECT_EQ(found->length, 61'500ms);
        EXPECT_EQ(found->title, "Titel");
        EXPECT_EQ(found->channels, 2);
        ASSERT_TRUE(cache.Save()) << "the earlier layout is written anew";
    }
    EXPECT_EQ(test::ReadFile(file).substr(0, 8), "ZORVATC2");
    TagCache cache(file);
    ASSERT_TRUE(cache.Load());
    const auto found = cache.Find("/music/a.ogg", stamp);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->album, "Platte");
    EXPECT_EQ(found->bitrateKbps, 320);
}

TEST(TagCache, ADamagedHeaderIsIgnoredWhole) {
    TempDir dir;
    const std::string file = dir.File("player-tags.cache");
    {
        TagCache cache(file);
        cache.Put("/music/a.ogg", {1, 2ns}, Info("Eins", 1000ms));
        cache.Put("/music/b.ogg", {1, 2ns}, Info("Zwei", 1000ms));
        ASSERT_TRUE(cache.Save());
    }
    const std::string whole = test::ReadFile(file);
    std::string count = whole;
    count[8] = 9;  // the record count, under the header's checksum
    const std::string damaged[] = {
        whole.substr(0, whole.size() - 3),  // cut short
        "ZORVATC0" + whole.substr(8),       // another format
        count,
        whole.substr(0, 20),
    };
    for (const std::string& bytes : damaged) {
        test::WriteFile(file, bytes);
        TagCache cache(file);
        EXPECT_FALSE(cache.Load());
        EXPECT_EQ(cache.Size(), 0u);
        EXPECT_FALSE(cache.Find("/music/a.ogg", {1, 2ns}));
    }
}

// Every record carries its checksum: one changed byte anywhere in a record
// makes that record absent (so its file is read again), never a wrong title.
TEST(TagCache, ARecordThatFailsItsChecksumIsReadFromTheFileAgain) {
    TempDir dir;
    const std::string music = dir.File("a.wav");
    ASSERT_TRUE(zorva::WriteTaggedWav(music, {"Echt", "Band", {}, zorva::WavTagKind::Id3v2}));
    const FileStamp stamp = *StampOf(music);
    const std::string file = dir.File("player-tags.cache");
    {
        TagCache cache(file);
        cache.Put(music, stamp, Info("Echt", 1000ms));
        cache.Put("/music/b.ogg", {1, 2ns}, Info("Zwei", 1000ms));
        ASSERT_TRUE(cache.Save());
    }
    const std::string whole = test::ReadFile(file);
    const std::size_t title = whole.find("Echt");
    ASSERT_NE(title, std::string::npos);
    std::string changed = whole;
    changed[title] = 'F';  // "Fcht": a title the file never had
    test::WriteFile(file, changed);

    TagCache cache(file);
    ASSERT_TRUE(cache.Load());
    EXPECT_FALSE(cache.Find(music, stamp));
    EXPECT_FALSE(cache.Lookup(music));
    ASSERT_TRUE(cache.Find("/music/b.ogg", {1, 2ns})) << "the other record is sound";
    const MediaInfo read = ReadThroughCache(cache, music);
    EXPECT_EQ(read.title, "Echt") << "read from the file";
    EXPECT_EQ(cache.Find(music, stamp)->title, "Echt") << "and stored again";
    ASSERT_TRUE(cache.Save());
    TagCache next(file);
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.Find(music, stamp)->title, "Echt");
}

TEST(TagCache, AnOversizedFileIsRefusedWithAMessage) {
    TempDir dir;
    const std::string file = dir.File("player-tags.cache");
    test::WriteFile(file, "ZORVATC2");
    std::filesystem::resize_file(file, MAX_TAG_CACHE_BYTES + 1);
    TagCache cache(file);
    std::string problem;
    EXPECT_FALSE(cache.Load(&problem));
    EXPECT_NE(problem.find("größer als 512 MB"), std::string::npos) << problem;
    EXPECT_NE(problem.find(file), std::string::npos) << problem;
}

// The table that finds a path is sized for the records: many paths, among
// them some whose hashes meet, all come back.
TEST(TagCache, ManyRecordsAreAllFoundAfterAReload) {
    TempDir dir;
    const std::string file = dir.File("player-tags.cache");
    constexpr int COUNT = 5000;
    {
        TagCache cache(file);
        for (int i = 0; i < COUNT; ++i)
            cache.Put("/music/" + std::to_string(i) + ".wav", {i, 1ns},
                      Info("T" + std::to_string(i), 1ms));
        ASSERT_TRUE(cache.Save());
    }
    TagCache cache(file);
    ASSERT_TRUE(cache.Load());
    EXPECT_EQ(cache.Size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) {
        const auto found = cache.Lookup("/music/" + std::to_string(i) + ".wav");
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found->info.title, "T" + std::to_string(i));
        EXPECT_EQ(found->stamp.size, i);
    }
    EXPECT_FALSE(cache.Lookup("/music/5000.wav"));
}

// The records are written in the order they were used, so a restart on the
// same list finds each one right after the last; records looked up in any
// other order are still found, and a restart that found everything in order
// writes nothing.
TEST(TagCache, ASaveKeepsTheOrderOfUseAndAnyOrderStillFindsEveryRecord) {
    TempDir dir;
    const std::string file = dir.File("player-tags.cache");
    // More than the lookups out of order it takes to write the file anew.
    constexpr int COUNT = 5000;
    const auto path = [](int i) { return "/music/" + std::to_string(i) + ".wav"; };
    {
        TagCache cache(file);
        for (int i = COUNT - 1; i >= 0; --i)
            cache.Put(path(i), {i, 1ns}, Info("T" + std::to_string(i), 1ms));
        ASSERT_TRUE(cache.Save());
    }
    {
        TagCache cache(file);
        ASSERT_TRUE(cache.Load());
        for (int i = 0; i < COUNT; ++i) {
            ASSERT_TRUE(cache.Lookup(path(i))) << i;
            if (i == COUNT / 2)
                cache.Put("/music/neu.wav", {7, 7ns}, Info("Neu", 1ms));
        }
        ASSERT_TRUE(cache.Save());
    }
    const std::string bytes = test::ReadFile(file);
    std::size_t last = 0;
    for (int i = 0; i < COUNT; ++i) {
        // Each path once in the file: not found after the one before, it is
        // not in order.
        const std::size_t at = bytes.find(path(i), last);
        ASSERT_NE(at, std::string::npos) << i << " lies after " << i - 1;
        last = at;
        if (i == COUNT / 2) {
            const std::size_t added = bytes.find("/music/neu.wav");
            EXPECT_LT(at, added) << "added while the list was looked up: in its place";
            EXPECT_LT(added, bytes.find(path(i + 1), at));
        }
    }

    {
        TagCache cache(file);
        ASSERT_TRUE(cache.Load());
        EXPECT_EQ(cache.Size(), static_cast<std::size_t>(COUNT + 1));
        for (int i = COUNT - 1; i >= 0; i -= 3) {
            const auto found = cache.Lookup(path(i));
            ASSERT_TRUE(found) << i;
            EXPECT_EQ(found->info.title, "T" + std::to_string(i));
            EXPECT_EQ(found->stamp.size, i);
        }
        EXPECT_EQ(cache.Lookup("/music/neu.wav")->info.title, "Neu");
        EXPECT_FALSE(cache.Lookup("/music/5000.wav"));
        EXPECT_EQ(cache.Lookup(path(0))->info.title, "T0") << "found again after the last one";
    }

    const auto written = fs::last_write_time(file);
    fs::last_write_time(file, written - std::chrono::hours(1));
    {
        TagCache cache(file);
        ASSERT_TRUE(cache.Load());
        for (int i = 0; i < COUNT; ++i)
            ASSERT_TRUE(cache.Lookup(path(i))) << i;
        ASSERT_TRUE(cache.Lookup("/music/neu.wav"));
        ASSERT_TRUE(cache.Save());
    }
    EXPECT_EQ(fs::last_write_time(file), written - std::chrono::hours(1))
        << "everything found in order: nothing to write";
    EXPECT_EQ(test::ReadFile(file), bytes);
}

TEST(TagCache, ReadingThroughItOpensAFileOnlyWhenItChanged) {
    TempDir dir;
    const std::string path = dir.File("a.wav");
    ASSERT_TRUE(zorva::WriteTaggedWav(path, {"Echt", "Band", {}, zorva::WavTagKind::Id3v2}));
    TagCache cache("");
    EXPECT_EQ(ReadThroughCache(cache, path).title, "Echt");

    // What the cache holds for this very stamp is taken without a look at
    // the file.
    cache.Put(path, *StampOf(path), Info("Aus dem Speicher", 5ms));
    EXPECT_EQ(ReadThroughCache(cache, path).title, "Aus dem Speicher");

    const auto before = fs::last_write_time(path);
    ASSERT_TRUE(zorva::WriteTaggedWav(path, {"Neu", "Band", {}, zorva::WavTagKind::Id3v2}));
    fs::last_write_time(path, before + std::chrono::seconds(1));
    EXPECT_EQ(ReadThroughCache(cache, path).title, "Neu");
    EXPECT_FALSE(ReadThroughCache(cache, dir.File("missing.wav")).readable);
}

// A check names its entry by index only: when another file lies there by the
// time it runs (the list was changed), the check is dropped rather than
// turned into a read of that other file.
TEST(TagReader, ACheckWhoseEntryWasMovedMeanwhileIsDropped) {
    TempDir dir;
    const std::string moved = dir.File("moved.wav");
    const std::string changed = dir.File("changed.wav");
    for (const auto& file : {moved, changed})
        ASSERT_TRUE(zorva::WriteTaggedWav(file, {"Neu", "Band", {}, zorva::WavTagKind::Id3v2}));
    TagCache cache("");
    std::mutex mutex;
    std::vector<EntryInfoUpdate> delivered;
    int asked = 0;
    bool idle = false;
    // Index 0 holds another file than the one checked; index 1 the same,
    // changed since it was cached; index 2 is past the end of the list.
    const std::vector<std::string> list = {changed, changed};
    TagReader reader(
        cache,
        [&](std::vector<EntryInfoUpdate> batch) {
            std::lock_guard lock(mutex);
            for (auto& update : batch)
                delivered.push_back(std::move(update));
        },
        [&] {
            std::lock_guard lock(mutex);
            idle = true;
        },
        [&](int index) -> std::optional<std::string> {
            std::lock_guard lock(mutex);
            ++asked;
            if (index < 0 || index >= static_cast<int>(list.size()))
                return std::nullopt;
            return list[static_cast<std::size_t>(index)];
        },
        2);
    const FileStamp old{1, 1ns};
    reader.Verify(
        {{0, Checksum64(moved), old}, {1, Checksum64(changed), old}, {2, Checksum64(moved), old}});
    ASSERT_TRUE(test::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return idle;
    }));
    EXPECT_TRUE(reader.Idle());
    std::lock_guard lock(mutex);
    EXPECT_EQ(asked, 3) << "each check asked for its entry's path";
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].index, 1);
    EXPECT_EQ(delivered[0].path, changed);
    EXPECT_EQ(delivered[0].info.title, "Neu");
}

}  // namespace
}  // namespace zorva
