// The files that tell desktops and software centres about the programs,
// checked against the code they describe and the tools that read them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "player/Playlist.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string PACKAGING = PROJECT_SOURCE_DIR "/packaging";
const char GLOBS[] = "/usr/share/mime/globs2";

// The values of `key` in a desktop entry's main group, split at ';'.
std::set<std::string> DesktopList(const std::string& file, const std::string& key) {
    std::istringstream lines(test::ReadFile(file));
    std::set<std::string> values;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[Desktop Action", 0) == 0)
            break;
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::istringstream items(line.substr(key.size() + 1));
        for (std::string item; std::getline(items, item, ';');)
            if (!item.empty())
                values.insert(item);
    }
    return values;
}

// shared-mime-info's file name globs: MIME type by "*.ext".
std::multimap<std::string, std::string> TypesByExtension() {
    std::multimap<std::string, std::string> types;
    std::istringstream lines(test::ReadFile(GLOBS));
    for (std::string line; std::getline(lines, line);) {
        // weight:type:glob[:flags]
        std::istringstream fields(line);
        std::string weight, type, glob;
        if (line.empty() || line[0] == '#' || !std::getline(fields, weight, ':') ||
            !std::getline(fields, type, ':') || !std::getline(fields, glob, ':'))
            continue;
        if (glob.rfind("*.", 0) == 0 && glob.find_first_of("*?[", 2) == std::string::npos)
            types.emplace(glob.substr(1), type);
    }
    return types;
}

// A file manager offers the player for every file it plays, and the player
// claims nothing else.
TEST(DesktopEntries, ThePlayerClaimsEveryTypeItPlaysAndNoOther) {
    if (!fs::exists(GLOBS))
        GTEST_SKIP() << "needs shared-mime-info";
    const std::set<std::string> claimed =
        DesktopList(PACKAGING + "/desktop/zorva-player.desktop", "MimeType");
    std::set<std::string> played;
    for (const auto& [extension, type] : TypesByExtension()) {
        const bool audio = type.rfind("audio/", 0) == 0;
        const bool list = type == "audio/x-mpegurl" || type == "application/vnd.apple.mpegurl";
        if ((audio && IsAudioFile("a" + extension)) || (list && IsPlaylistFile("a" + extension)))
            played.insert(type);
    }
    // Among them the types the first desktop entry left out.
    for (const char* type : {"audio/mp4", "audio/aac", "audio/x-ms-wma", "audio/x-aiff",
                             "audio/x-wavpack", "audio/x-ape", "audio/x-musepack"})
        EXPECT_TRUE(played.count(type)) << type;
    for (const std::string& type : played)
        EXPECT_TRUE(claimed.count(type)) << "plays but does not claim " << type;
    for (const std::string& type : claimed)
        EXPECT_TRUE(played.count(type)) << "claims but does not play " << type;
}

TEST(SoftwareCentres, MetainfoValidatesAndLaunchesAnInstalledEntry) {
    const char* const appstreamcli = "/usr/bin/appstreamcli";
    if (!fs::exists(appstreamcli))
        GTEST_SKIP() << "needs appstreamcli (scripts/install-deps)";
    const std::pair<const char*, const char*> components[] = {
        {"example.oskavel.Zorva", "zorva.desktop"},
        {"example.oskavel.ZorvaPlayer", "zorva-player.desktop"},
    };
    for (const auto& [id, desktop] : components) {
        const std::string file = PACKAGING + "/metainfo/" + id + ".metainfo.xml";
        // Offline: the screenshots' and the homepage's URLs are not fetched.
        test::ChildProcess validate(appstreamcli, {"validate", "--no-net", "--no-color", file});
        EXPECT_EQ(validate.Wait(60s), 0) << validate.Stdout() << validate.Stderr();
        const std::string text = test::ReadFile(file);
        EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + std::string(desktop)),
                  std::string::npos)
            << id;
        EXPECT_TRUE(fs::exists(PACKAGING + "/desktop/" + desktop)) << desktop;
        EXPECT_NE(text.find("<screenshot type=\"default\">"), std::string::npos) << id;
    }
}

}  // namespace
}  // namespace zorva
