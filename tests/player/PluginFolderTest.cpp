/*
 * Checks where `DefaultPluginFolder` looks for plug-ins: a `plugins` folder beside the program
 * wins when it exists; otherwise the result is a normalised `lib/…/zorva/plugins` path under the
 * prefix.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "player/PlayerApp.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;

TEST(DefaultPluginFolder, BesideTheProgramInABuildTreeElseTheInstalledFolderUnderLib) {
    test::TempDir prefix;
    const fs::path bin = fs::path(prefix.Path()) / "bin";
    fs::create_directories(bin);

    // Installed: no plugins/ beside the program.
    const fs::path installed = DefaultPluginFolder(bin.string());
    EXPECT_EQ(installed.filename(), "plugins");
    EXPECT_EQ(installed.parent_path().filename(), "zorva");
    // `rfind` starting at 0 can only match at position 0, so this is a prefix test.
    EXPECT_EQ(installed.string().rfind(prefix.Path() + "/lib", 0), 0u)
        << installed << " is under the prefix's lib";
    EXPECT_EQ(installed.string().find("/bin/"), std::string::npos) << installed;
    EXPECT_EQ(installed.string().find(".."), std::string::npos) << installed << " is normalised";

    // A build tree keeps its plug-ins beside the program.
    fs::create_directories(bin / "plugins");
    // Once `bin/plugins` exists, it is chosen over the installed folder.
    EXPECT_EQ(fs::path(DefaultPluginFolder(bin.string())), bin / "plugins");
}

}  // namespace
}  // namespace zorva
