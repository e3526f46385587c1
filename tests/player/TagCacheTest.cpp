// Tags read once: the cache file between runs, and what makes an entry stale.

#include "player/TagCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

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
TEST(TagCache, AFileOfAnEarlierRunReadsWithItsTimesInTheirUnits) {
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
    TagCache cache(file);
    ASSERT_TRUE(cache.Load());
    const FileStamp stamp{1234, 1'700'000'000'123'456'789ns};
    const auto found = cache.Find("/music/a.ogg", stamp);
    ASSERT_TRUE(found) << "the stamp is read as nanoseconds";
    EXPECT_EQ(found->length, 61'500ms);
    EXPECT_EQ(found->title, "Titel");
    EXPECT_EQ(found->channels, 2);

    // Written back unchanged, byte for byte.
    cache.Put("/music/a.ogg", stamp, *found);
    ASSERT_TRUE(cache.Save());
    EXPECT_EQ(test::ReadFile(file), bytes);
}

TEST(TagCache, ADamagedFileIsIgnoredWhole) {
    TempDir dir;
    const std::string file = dir.File("player-tags.cache");
    {
        TagCache cache(file);
        cache.Put("/music/a.ogg", {1, 2ns}, Info("Eins", 1000ms));
        cache.Put("/music/b.ogg", {1, 2ns}, Info("Zwei", 1000ms));
        ASSERT_TRUE(cache.Save());
    }
    const std::string whole = test::ReadFile(file);
    const std::string damaged[] = {
        whole.substr(0, whole.size() - 3),  // cut short
        "ZORVATC0" + whole.substr(8),       // another format
        whole.substr(0, 8) + std::string("\xFF\xFF\xFF\x7F", 4) + whole.substr(12),  // huge text
    };
    for (const std::string& bytes : damaged) {
        test::WriteFile(file, bytes);
        TagCache cache(file);
        EXPECT_FALSE(cache.Load());
        EXPECT_EQ(cache.Size(), 0u);
    }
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

}  // namespace
}  // namespace zorva
