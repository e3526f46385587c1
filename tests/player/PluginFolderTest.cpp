#include <gtest/gtest.h>

#include <filesystem>

#include "player/PlayerApp.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;

TEST(DefaultPluginFolder, BesideTheProgramInABuildTreeElseTheInstalledFolderUnderLib) {
    test::TempDir prefix;
    const fs::path bin = fs::path(prefix.path()) / "bin";
    fs::create_directories(bin);

    // Installed: no plugins/ beside the program.
    const fs::path installed = DefaultPluginFolder(bin.string());
    EXPECT_EQ(installed.filename(), "plugins");
    EXPECT_EQ(installed.parent_path().filename(), "zorva");
    const auto [mismatch, unused] =
        std::mismatch(fs::path(prefix.path()).begin(), fs::path(prefix.path()).end(),
                      installed.begin(), installed.end());
    EXPECT_EQ(mismatch, fs::path(prefix.path()).end()) << installed << " is inside the prefix";
    EXPECT_EQ(installed.string().find("/bin/"), std::string::npos) << installed;
    EXPECT_EQ(installed.string().find(".."), std::string::npos) << installed << " is normalised";

    // A build tree keeps its plug-ins beside the program.
    fs::create_directories(bin / "plugins");
    EXPECT_EQ(fs::path(DefaultPluginFolder(bin.string())), bin / "plugins");
}

}  // namespace
}  // namespace zorva
