/*
 * Tests how the launcher builds the player's path, reads the player folder from the settings
 * store, and launches and reaps the child. Each start test writes a shell script in place of the
 * player that records its pid, argument count, working directory, one environment variable and its
 * open descriptors above 2. The script writes to a ".part" file and renames it when done, so
 * WaitForReport never reads a half-written report. Folders and reports are made inside the
 * directory of an IsolatedEnvironment or TempDir.
 */
#include "launcher/PlayerStart.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/CSettingsKey.h"
#include "common/PlayerFolder.h"
#include "common/RegistryStore.h"
#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;

// A stand-in player: writes what it got from its starter and ends.
void WriteReportingProgram(const std::string& path, const std::string& report) {
    // Parent folders such as "Zorva Player" do not exist yet in a fresh directory.
    fs::create_directories(fs::path(path).parent_path());
    test::WriteFile(path,
                    "#!/bin/sh\n"
                    "exec > \"" +
                        report +
                        ".part\"\n"
                        "echo \"pid=$$\"\n"
                        "echo \"args=$#\"\n"
                        "echo \"cwd=$(pwd)\"\n"
                        "echo \"mark=$ZORVA_START_MARK\"\n"
                        "for fd in /proc/$$/fd/*; do\n"
                        "  n=${fd##*/}\n"
                        "  if [ \"$n\" -gt 2 ]; then echo \"fd$n=$(readlink \"$fd\")\"; fi\n"
                        "done\n"
                        "mv \"" +
                        report + ".part\" \"" + report + "\"\n");
    // Owner read, write and execute only; execute is what lets the script run.
    fs::permissions(path, fs::perms::owner_all);
}

// Waits for the final name, which appears only after the rename, then reads the whole report.
std::string WaitForReport(const std::string& report) {
    EXPECT_TRUE(test::WaitUntil([&] { return fs::exists(report); })) << report;
    return test::ReadFile(report);
}

TEST(PlayerStart, ProgramPathAppendsTheProgramToTheFolderAsItStands) {
    struct Case {
        std::string folder;
        std::string program;
    };
    // PlayerProgramPath joins with "/" and never normalises: a trailing slash gives a double
    // slash, a relative folder stays relative, an empty folder gives an empty path, and spaces and
    // UTF-8 bytes pass through.
    const Case cases[] = {
        {"/opt/player", "/opt/player/zorva-player"},
        {"/opt/player/", "/opt/player//zorva-player"},
        {"relative", "relative/zorva-player"},
        {"", ""},
        {"/home/j\xC3\xBCrgen/Musik Player", "/home/j\xC3\xBCrgen/Musik Player/zorva-player"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerProgramPath(c.folder), c.program) << c.folder;
}

TEST(PlayerStart, StartsThePlayerFromItsFolderWithOurEnvironmentAndNothingElse) {
    test::IsolatedEnvironment env;
    const std::string folder = env.Dir().File("Zorva Player");
    const std::string report = env.Dir().File("report");
    WriteReportingProgram(folder + "/zorva-player", report);
    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    // The folder is the key's default value, with an empty name, stored through Utf8ToAnsi.
    key.WriteString("", Utf8ToAnsi(folder));

    // Set only for this scope; "mark=inherited" in the report shows the child got this process's
    // environment.
    test::ScopedEnv mark("ZORVA_START_MARK", "inherited");
    // A descriptor without close-on-exec, as a careless library might leave:
    // the player must not get it.
    const int stray = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(stray, 0);
    const bool started = StartPlayer();
    ::close(stray);
    ASSERT_TRUE(started);

    const std::string got = WaitForReport(report);
    EXPECT_NE(got.find("args=0\n"), std::string::npos) << got;
    // The child runs in the test process's working directory, not in the player folder.
    EXPECT_NE(got.find("cwd=" + fs::current_path().string() + "\n"), std::string::npos) << got;
    EXPECT_NE(got.find("mark=inherited\n"), std::string::npos) << got;
    EXPECT_EQ(got.find("socket:"), std::string::npos) << got;
}

// The folder as the player records it, in a place windows-1252 cannot name.
TEST(PlayerStart, StartsAPlayerWhoseFolderWindows1252CannotHold) {
    test::IsolatedEnvironment env;
    // The escaped bytes are UTF-8 outside windows-1252, so the folder is stored with
    // WritePlayerFolder rather than through Utf8ToAnsi.
    const std::string folder = env.Dir().File("Zorva-\xCE\xA9-\xE6\xB5\x8B\xE8\xAF\x95");
    const std::string report = env.Dir().File("report");
    WriteReportingProgram(folder + "/zorva-player", report);
    ASSERT_TRUE(WritePlayerFolder(folder));

    ASSERT_TRUE(StartPlayer());
    EXPECT_NE(WaitForReport(report).find("args=0\n"), std::string::npos);
}

TEST(PlayerStart, StartsNothingWithoutAUsableFolder) {
    test::IsolatedEnvironment env;
    EXPECT_FALSE(StartPlayer());  // no key at all

    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    key.WriteString("", "");
    EXPECT_FALSE(StartPlayer());

    // A folder stored as another type than text counts as not set.
    const std::string folder = env.Dir().File("player");
    WriteReportingProgram(folder + "/zorva-player", env.Dir().File("report"));
    RegistryStore store(env.Registry());
    // The path is right and the player is in place, yet a value of type REG_EXPAND_SZ still starts
    // nothing.
    ASSERT_TRUE(store.SetValue(
        RootKey::HKEY_CURRENT_USER, PLAYER_KEY_PATH,
        {"", REG_EXPAND_SZ, EncodeSzData(TextEncoding::Windows1252, Utf8ToUtf16(folder))}));
    EXPECT_FALSE(StartPlayer());

    // A folder without the player in it.
    key.WriteString("", Utf8ToAnsi(env.Dir().File("nowhere")));
    EXPECT_FALSE(StartPlayer());
}

TEST(PlayerStart, RunProcessTakesThePathWhole) {
    test::TempDir dir;
    const std::string report = dir.File("report");
    // "a b" must not be taken as program "a" with argument "b".
    WriteReportingProgram(dir.File("a b"), report);
    WriteReportingProgram(dir.File("a"), dir.File("wrong"));
    ASSERT_TRUE(RunProcess(dir.File("a b")));
    EXPECT_NE(WaitForReport(report).find("args=0\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.File("wrong")));
    // An empty path starts nothing.
    EXPECT_FALSE(RunProcess(""));
}

TEST(PlayerStart, FinishedChildrenLeaveNoZombie) {
    // SIGCHLD handling is process-wide; the previous disposition is saved here and put back at the
    // end so later tests keep it.
    struct sigaction previous {};
    sigaction(SIGCHLD, nullptr, &previous);
    ASSERT_TRUE(ReapChildrenAutomatically());

    test::TempDir dir;
    const std::string report = dir.File("report");
    WriteReportingProgram(dir.File("player"), report);
    ASSERT_TRUE(RunProcess(dir.File("player")));
    const std::string got = WaitForReport(report);
    const auto at = got.find("pid=");
    ASSERT_NE(at, std::string::npos) << got;
    // stoi stops at the newline after the digits, so the text after "pid=" gives just the number.
    const std::string proc = "/proc/" + std::to_string(std::stoi(got.substr(at + 4)));
    // Gone entirely: a zombie would keep its /proc entry.
    EXPECT_TRUE(test::WaitUntil([&] { return !fs::exists(proc); })) << proc;

    sigaction(SIGCHLD, &previous, nullptr);
}

}  // namespace
}  // namespace zorva
