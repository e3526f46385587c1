/*
 * Tests for the plug-in host: `PluginFiles` picks the candidate libraries from a folder, and
 * `PluginHost` loads each one, reports every library it skips through its callback, and drives the
 * loaded ones through configure and unload. The probe libraries come from `PROBE_PLUGIN_DIR` and
 * are linked in by symlink. The working probe appends each call it receives to the file named by
 * `ZORVA_PROBE_LOG`.
 */
#include "player/PluginHost.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;

// A window that answers nothing; the probe only needs one to be set.
intptr_t Silent(PlayerWindowHandle*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// The symlink lets the host find a prebuilt probe under any chosen name in the test folder.
void LinkPlugin(const test::TempDir& dir, const std::string& built, const std::string& as) {
    fs::create_symlink(std::string(PROBE_PLUGIN_DIR) + "/" + built, dir.File(as));
}

TEST(PluginFiles, OnlyGeneralPurposeLibrariesInNameOrder) {
    test::TempDir dir;
    for (const char* name : {"gen_b.so", "gen_a.so", "in_mp3.so", "gen_.so", "gen_c.so.1",
                             "gen_notes.txt", "libgen_x.so"})
        test::WriteFile(dir.File(name), "");
    // Only names of the form `gen_<something>.so` count, sorted by name. A `.so.1`, a `lib`
    // prefix, an empty middle or another prefix are all skipped. A missing folder gives an empty
    // list.
    EXPECT_EQ(PluginFiles(dir.Path()),
              (std::vector<std::string>{dir.File("gen_a.so"), dir.File("gen_b.so")}));
    EXPECT_TRUE(PluginFiles(dir.File("missing")).empty());
}

TEST(PluginHost, SkipsEveryLibraryThatFailsAStepAndRunsTheRest) {
    test::TempDir dir;
    test::ScopedEnv log("ZORVA_PROBE_LOG", dir.File("probe.log"));
    // The variable is unset for this test, so the probe runs without any action chosen.
    test::ScopedEnv action("ZORVA_PROBE_ACTION", std::nullopt);
    test::WriteFile(dir.File("gen_junk.so"), "not a library");
    LinkPlugin(dir, "gen_noentry.so", "gen_noentry.so");
    LinkPlugin(dir, "gen_nullrecord.so", "gen_nullrecord.so");
    LinkPlugin(dir, "gen_badversion.so", "gen_badversion.so");
    LinkPlugin(dir, "gen_probe.so", "gen_probe.so");

    PlayerWindowHandle window{&Silent, nullptr};
    std::vector<std::string> reports;
    PluginHost host(&window, [&](const std::string& line) { reports.push_back(line); });
    EXPECT_EQ(host.LoadFolder(dir.Path()), 1);
    EXPECT_EQ(host.Descriptions(), std::vector<std::string>{"Zorva Probe v1"});

    // There is one report for each skipped library, in name order, and each report names its file.
    ASSERT_EQ(reports.size(), 4u);
    const char* skipped[] = {"gen_badversion.so", "gen_junk.so", "gen_noentry.so",
                             "gen_nullrecord.so"};
    for (std::size_t i = 0; i < reports.size(); ++i)
        EXPECT_NE(reports[i].find(skipped[i]), std::string::npos) << reports[i];
    EXPECT_NE(reports[0].find("Version 0x11"), std::string::npos) << reports[0];

    // The log must start with this line, showing `init` ran only after the host had set the window
    // and module.
    EXPECT_EQ(test::ReadFile(dir.File("probe.log")).rfind("init window=set module=set", 0), 0u)
        << "init sees the window and module filled in";
    host.Configure(0);
    host.Configure(7);
    host.UnloadAll();
    EXPECT_TRUE(host.Descriptions().empty());
    const std::string lines = test::ReadFile(dir.File("probe.log"));
    // The last configure call must be followed directly by `quit` from `UnloadAll`.
    EXPECT_NE(lines.find("\nconfig\nquit\n"), std::string::npos) << lines;
}

}  // namespace
}  // namespace zorva
