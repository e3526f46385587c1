// What the handheld is told about each file: its own title and artist, in
// windows-1252, and nothing of the file before when a file has no tags.

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/e2e/PlayerWithPlugin.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;
using test::LoopbackPeer;

TEST(TitlesEndToEnd, EveryFileShowsItsOwnNamesAndAnUntaggedFileShowsNone) {
    if (!test::PlayerWithPlugin::Available())
        GTEST_SKIP() << "needs zorva-player and plugins/gen_Zorva.so in build/bin";
    test::PlayerWithPlugin player;
    const std::string music = player.Env().Dir().File("music");
    fs::create_directories(music);
    const zorva::WavFormat format{60'000, 8000, 1, 440};
    ASSERT_TRUE(zorva::WriteTaggedWav(
        music + "/1.wav", {"Mit Etikett", "Die Band", {}, zorva::WavTagKind::Id3v2}, format));
    ASSERT_TRUE(zorva::WriteWav(music + "/2 Ohne Etikett.wav", format));
    // As a Windows program writes it: windows-1252 in the RIFF INFO chunk.
    ASSERT_TRUE(zorva::WriteWavWithRawInfo(
        music + "/3.wav", {{"INAM", "Caf\xE9"}, {"IART", "\xDCmlaut \xD8rchestra"}}, format));
    player.Start(music);
    LoopbackPeer client;
    ASSERT_TRUE(player.ConnectGreeted(client)) << player.Process().Stderr();

    const struct {
        std::uint32_t entry;
        std::string title;
        std::string artist;
    } expected[] = {
        {0, "Mit Etikett", "Die Band"},
        {1, "", ""},
        {2, "Caf\xE9", "\xDCmlaut \xD8rchestra"},
        {1, "", ""},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(client.SendCommand(CMD_PLAY_ENTRY, e.entry));
        const auto record = client.ReadStatusUntil([&](const auto& r) {
            return r.playlistIndex == static_cast<std::int32_t>(e.entry) && r.playState == 1;
        });
        ASSERT_TRUE(record) << e.entry;
        EXPECT_EQ(record->title, e.title) << e.entry;
        EXPECT_EQ(record->artist, e.artist) << e.entry;
    }
    EXPECT_EQ(player.Stop(), 0) << player.Process().Stderr();
}

}  // namespace
}  // namespace zorva
