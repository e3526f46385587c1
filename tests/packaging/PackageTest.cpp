// The package as a user installs it: CPack makes it from the build, dpkg
// unpacks it into a temporary root, apt resolves its dependencies, and the
// installed player, plug-in, launcher and zorvactl work together from the
// installed paths alone.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "common/CSettingsKey.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;

// The players a launcher started; they outlive it unless stopped.
struct LauncherChildren {
    // The launcher's process id, whose threads' child lists are read.
    explicit LauncherChildren(pid_t launcher) : launcher(launcher) {}
    ~LauncherChildren() { Stop(); }
    // Each thread of the launcher has its own children file under /proc, so every task is read; if
    // the launcher is gone, the iterator stops at once with an error and the list is empty.
    std::vector<pid_t> Find() const {
        std::vector<pid_t> children;
        std::error_code error;
        for (const auto& task :
             fs::directory_iterator("/proc/" + std::to_string(launcher) + "/task", error)) {
            std::istringstream list(test::ReadFile(task.path().string() + "/children"));
            for (pid_t child = 0; list >> child;)
                children.push_back(child);
        }
        return children;
    }
    // Sends SIGTERM to each child found at the time and waits up to 30 s until none of their /proc
    // entries remain; returns whether all went.
    bool Stop() {
        const auto children = Find();
        for (pid_t child : children)
            kill(child, SIGTERM);
        return test::WaitUntil(
            [&] {
                for (pid_t child : children)
                    if (fs::exists("/proc/" + std::to_string(child)))
                        return false;
                return true;
            },
            30s);
    }
    pid_t launcher;
};

class InstalledPackage : public ::testing::Test {
protected:
    // The package is built and unpacked once for the whole suite, as CPack can take up to ten
    // minutes.
    static void SetUpTestSuite() {
        work_ = std::make_unique<test::TempDir>();
        ChildProcess cpack(CPACK_COMMAND,
                           {"-G", "DEB", "-B", work_->Path(), "--config", CPACK_CONFIG});
        const auto status = cpack.Wait(600s);
        // A failed ASSERT here only ends this function, leaving deb_ empty so that SetUp skips
        // every test.
        ASSERT_EQ(status, 0) << cpack.Stdout() << cpack.Stderr();
        // Should several .deb files be made, the last one listed is used.
        for (const auto& entry : fs::directory_iterator(work_->Path()))
            if (entry.path().extension() == ".deb")
                deb_ = entry.path().string();
        ASSERT_FALSE(deb_.empty()) << cpack.Stdout();
        // dpkg-deb -x only unpacks the files under Root(); it runs no maintainer scripts and
        // registers nothing with dpkg.
        ChildProcess unpack(DPKG_DEB, {"-x", deb_, Root()});
        ASSERT_EQ(unpack.Wait(120s), 0) << unpack.Stderr();
    }
    static void TearDownTestSuite() { work_.reset(); }
    void SetUp() override {
        if (deb_.empty())
            GTEST_SKIP() << "no package was made";
    }

    // The unpacked tree, laid out as an install would place it under /.
    static std::string Root() { return work_->File("root"); }
    static std::string Bin(const std::string& program) { return Root() + "/usr/bin/" + program; }

    static std::unique_ptr<test::TempDir> work_;
    static std::string deb_;
};

// Static members, so they outlive the fixture objects of single tests.
std::unique_ptr<test::TempDir> InstalledPackage::work_;
std::string InstalledPackage::deb_;

TEST_F(InstalledPackage, HoldsTheProgramsPlugInMenuEntriesAndIconsAndItsDependenciesResolve) {
    for (const char* path :
         {"usr/bin/Zorva", "usr/bin/ZorvaLauncher", "usr/bin/zorva-player", "usr/bin/zorvactl",
          "usr/bin/zorva-reg", "usr/lib/zorva/plugins/gen_Zorva.so",
          "usr/share/applications/zorva.desktop", "usr/share/applications/zorva-launcher.desktop",
          "usr/share/applications/zorva-player.desktop",
          "usr/share/icons/hicolor/48x48/apps/zorva.png",
          "usr/share/icons/hicolor/48x48/apps/zorva-launcher.png",
          "usr/share/icons/hicolor/48x48/apps/zorva-player.png", "usr/share/doc/zorva/copyright",
          "usr/share/metainfo/example.oskavel.Zorva.metainfo.xml",
          "usr/share/metainfo/example.oskavel.ZorvaPlayer.metainfo.xml"})
        EXPECT_TRUE(fs::exists(Root() + "/" + path)) << path;
    // A manual page for every program (a sanitizer build makes none).
    if (PACKAGE_HAS_MANUALS) {
        // Every file in usr/bin needs its own gzipped page in section 1.
        for (const auto& program : fs::directory_iterator(Root() + "/usr/bin"))
            EXPECT_TRUE(fs::exists(Root() + "/usr/share/man/man1/" +
                                   program.path().filename().string() + ".1.gz"))
                << program.path();
    }

    // Reads only the control file's Depends field.
    ChildProcess depends(DPKG_DEB, {"-f", deb_, "Depends"});
    ASSERT_EQ(depends.Wait(60s), 0);
    EXPECT_NE(depends.Stdout().find("libqt6widgets6"), std::string::npos) << depends.Stdout();
    EXPECT_NE(depends.Stdout().find("qt6-translations-l10n"), std::string::npos);
    EXPECT_NE(depends.Stdout().find("qt6-wayland"), std::string::npos);

    // What `apt install ./zorva_*.deb` would do, without doing it.
    ChildProcess apt(APT_GET, {"--simulate", "--no-install-recommends", "install", deb_});
    // apt-get only reports what it would do; "Inst zorva " shows the package itself would be
    // installed with its dependencies resolved.
    ASSERT_EQ(apt.Wait(120s), 0) << apt.Stdout() << apt.Stderr();
    EXPECT_NE(apt.Stdout().find("Inst zorva "), std::string::npos) << apt.Stdout();
}

// Debian's checks, warnings included: manual pages, desktop entries,
// metainfo, libraries and maintainer scripts.
TEST_F(InstalledPackage, LintianFindsNothing) {
    const char* const lintian = "/usr/bin/lintian";
    if (!fs::exists(lintian))
        GTEST_SKIP() << "needs lintian (scripts/install-deps)";
    if (!PACKAGE_HAS_MANUALS)
        GTEST_SKIP() << "a sanitizer build makes no manual pages; lintian checks the default "
                        "build's package";
    // --fail-on error,warning makes warnings fail the run; the empty output below also rules out
    // tags of lower severity.
    ChildProcess check(lintian, {"--fail-on", "error,warning", deb_});
    EXPECT_EQ(check.Wait(600s), 0) << check.Stdout() << check.Stderr();
    EXPECT_EQ(check.Stdout(), "");
    // No ldconfig for a folder ldconfig never reads.
    ChildProcess control(DPKG_DEB, {"--info", deb_});
    ASSERT_EQ(control.Wait(60s), 0);
    // Neither a trigger nor a postinst script may appear in the control information.
    EXPECT_EQ(control.Stdout().find("triggers"), std::string::npos) << control.Stdout();
    EXPECT_EQ(control.Stdout().find("postinst"), std::string::npos) << control.Stdout();
}

TEST_F(InstalledPackage, InstalledProgramsAnswerVersionAndHelp) {
    ChildProcess version(Bin("zorva-player"), {"--version"});
    EXPECT_EQ(version.Wait(30s), 0) << version.Stderr();
    // The expected text is joined from literals, so the installed player must report exactly the
    // version built.
    EXPECT_EQ(version.Stdout(), "zorva-player " PACKAGE_VERSION "\n");

    ChildProcess help(Bin("zorvactl"), {"--help"});
    EXPECT_EQ(help.Wait(30s), 0) << help.Stderr();
    // The usage text is matched in German.
    EXPECT_NE(help.Stdout().find("Aufruf: zorvactl"), std::string::npos) << help.Stdout();
}

// The installed player loads the installed plug-in, which serves zorvactl;
// the launcher then finds that player through the folder it left in the
// store and starts it again on the client's request.
TEST_F(InstalledPackage, PlayerPlugInLauncherAndClientWorkFromTheInstalledPaths) {
    // Gives the programs their own home and settings, so the store key read below is this test's.
    test::IsolatedEnvironment env;
    const std::uint16_t port = test::FreeTcpPort();
    // The plug-in is told which port to listen on before the player loads it.
    ASSERT_TRUE(test::WritePluginSettings(port));
    const std::map<std::string, std::string> headless{{"QT_QPA_PLATFORM", "offscreen"},
                                                      {"ZORVA_SYSTEM_POWER", "record"}};
    ChildProcess demo(Bin("zorva-make-demo"), {env.Dir().File("music")});
    ASSERT_EQ(demo.Wait(60s), 0) << demo.Stderr();

    const std::vector<std::string> client{"--host",     "127.0.0.1",
                                          "--port",     std::to_string(port),
                                          "--registry", env.HandheldRegistry(),
                                          "--timeout",  "5"};
    // Runs zorvactl with one command against the chosen port; true when it exits with status 0,
    // and its output is handed back when asked for.
    auto clientSees = [&](const std::string& command, std::string* out = nullptr) {
        auto arguments = client;
        arguments.push_back(command);
        ChildProcess zorvactl(Bin("zorvactl"), arguments);
        const bool ok = zorvactl.Wait(30s) == 0;
        if (out)
            *out = zorvactl.Stdout();
        return ok;
    };

    {
        // The inner block ends the player before the launcher starts, so the launcher finds the
        // port free.
        ChildProcess player(Bin("zorva-player"), {"--headless", env.Dir().File("music")}, headless);
        std::string playlist;
        // The player's plug-in needs time to come up, so the playlist is polled for up to 60 s.
        ASSERT_TRUE(test::WaitUntil([&] { return clientSees("playlist", &playlist); }, 60s))
            << player.Stderr();
        // An entry numbered 0 followed by a tab shows the demo music was loaded.
        EXPECT_NE(playlist.find("0\t"), std::string::npos) << playlist;

        CSettingsKey key;
        key.SetKeyPath("Software\\Winamp");
        // The store's default value under this key must name the installed program folder, which
        // the launcher later uses to find the player.
        EXPECT_EQ(fs::path(key.ReadString("", "")), fs::path(Root() + "/usr/bin"));
        EXPECT_EQ(player.Stop(SIGTERM, 30s), 0) << player.Stderr();
    }

    ChildProcess launcher(Bin("ZorvaLauncher"), {}, headless);
    // The launcher holds the port once it sees no player.
    ASSERT_TRUE(test::WaitUntil([&] { return clientSees("start-player"); }, 30s))
        << launcher.Stderr();
    LauncherChildren started(launcher.Pid());
    // Now the player the launcher started should be the one answering.
    EXPECT_TRUE(test::WaitUntil([&] { return clientSees("status"); }, 60s)) << launcher.Stderr();
    // Exactly one player is started for the one request.
    EXPECT_EQ(started.Find().size(), 1u);
    // Children are stopped before the launcher, while their ids can still be found through it.
    EXPECT_TRUE(started.Stop());
    EXPECT_EQ(launcher.Stop(SIGTERM, 30s), 0) << launcher.Stderr();
}

}  // namespace
}  // namespace zorva
