// zorva-make-demo writes a folder that the player takes as its playlist.

#include <gtest/gtest.h>

#include "player/Playlist.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

// Runs zorva-make-demo into a fresh folder, allowing it 30 s, and reads the result back through
// ExpandSources and MakeEntries.
TEST(DemoFolder, IsAPlaylistOfTaggedAndUntaggedTracks) {
    test::TempDir dir;
    const std::string folder = dir.File("demo");
    test::ChildProcess writer(test::BinDir() + "/zorva-make-demo", {folder});
    ASSERT_EQ(writer.Wait(30s), 0) << writer.Stderr();

    // Tagged titles read as artist - title, the untagged fifth entry falls back to its file name,
    // and the sixth comes from the Zugabe subfolder. Each entry must be readable and at least 5 s
    // long.
    const auto entries = MakeEntries(ExpandSources({folder}).files);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].title, "Das Käsebrot-Quartett - Die Zorva-Ouvertüre");
    EXPECT_EQ(entries[2].title, "Frau Müller & Söhne - Straßenbahn nach Hause");
    EXPECT_EQ(entries[4].title, "05 Ohne Etikett") << "the one without tags";
    EXPECT_NE(entries[5].path.find("/Zugabe/"), std::string::npos) << "a subfolder";
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.info.readable) << entry.path;
        EXPECT_GE(entry.info.length, 5000ms) << entry.path;
    }
}

// --help exits with 0 and names the ORDNER argument; a run with no argument exits with 2.
TEST(DemoFolder, WriterNeedsExactlyOneFolder) {
    test::ChildProcess help(test::BinDir() + "/zorva-make-demo", {"--help"});
    EXPECT_EQ(help.Wait(10s), 0);
    EXPECT_NE(help.Stdout().find("ORDNER"), std::string::npos);
    test::ChildProcess none(test::BinDir() + "/zorva-make-demo", {});
    EXPECT_EQ(none.Wait(10s), 2);
}

}  // namespace
}  // namespace zorva
