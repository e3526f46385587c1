// The real zorva-player with the probe plug-in, as separate processes.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/CSettingsKey.h"
#include "platform/PlayerWindowApi.h"
#include "platform/WindowClassLock.h"
#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"
#include "tests/support/XvfbDisplay.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;

// Builds an isolated home with a music folder of three WAV files and a plug-in folder holding the
// probe, then runs zorva-player as a child process. The probe writes what it sees to probe.log,
// one fact per line, and the helpers read that file back.
class HostProcessTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(music);
        fs::create_directories(plugins);
        // The tests expect these files as entries 0, 1 and 2 in this order: the first carries
        // ID3v2 tags, the second none and the third INFO tags.
        ASSERT_TRUE(zorva::WriteTaggedWav(
            music + "/01 Grüße.wav",
            {"Grüße aus Köln", "Die Ωmega-Band", {}, zorva::WavTagKind::Id3v2},
            {2500, 22050, 2, 440}));
        ASSERT_TRUE(zorva::WriteWav(music + "/02 plain.wav", {2000, 8000, 1, 330}));
        fs::create_directories(music + "/sub");
        ASSERT_TRUE(zorva::WriteTaggedWav(music + "/sub/03 Drei.wav",
                                          {"Drei", "Band", {}, zorva::WavTagKind::Info},
                                          {3000, 8000, 1, 550}));
        // The plug-in folder holds a link to the probe library in PROBE_PLUGIN_DIR.
        fs::create_symlink(std::string(PROBE_PLUGIN_DIR) + "/gen_probe.so",
                           plugins + "/gen_probe.so");
    }

    // Each start puts the plug-in folder in front of the arguments and passes the log path and the
    // action through the environment. Keys already in environment stay as given, because
    // map::insert does not replace an existing key.
    std::unique_ptr<ChildProcess> Start(std::vector<std::string> arguments,
                                        const std::string& action,
                                        std::map<std::string, std::string> environment = {}) {
        arguments.insert(arguments.begin(), {"--plugin-dir", plugins});
        environment.insert({{"ZORVA_PROBE_LOG", log}, {"ZORVA_PROBE_ACTION", action}});
        return std::make_unique<ChildProcess>(test::BinDir() + "/zorva-player", arguments,
                                              environment);
    }

    // Re-reads the whole log on every call, so the result holds whatever the probe has written up
    // to then.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(test::ReadFile(log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Turns key=value lines into a map, and the last line for a key wins. Init lines are skipped
    // because their window=, module= and find= fields also contain '='.
    std::map<std::string, std::string> Values() const {
        std::map<std::string, std::string> values;
        for (const auto& line : Lines()) {
            const auto equals = line.find('=');
            if (equals != std::string::npos && line.rfind("init ", 0) != 0)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }

    bool LogHas(const std::string& text) const {
        return test::ReadFile(log).find(text) != std::string::npos;
    }

    // Gives the index of the first line equal to line, or npos when there is none.
    std::size_t Position(const std::string& line) const {
        const auto lines = Lines();
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? std::string::npos : static_cast<std::size_t>(it - lines.begin());
    }

    // quit ran, then the library went away; nothing of the probe after.
    void ExpectQuitBeforeUnload() const {
        // Only the last two lines are checked; anything earlier in the log may be anything.
        const auto lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "quit");
        EXPECT_EQ(lines.back(), "unload");
    }

    // env is declared first, so it is built before music, plugins and log, which are paths inside
    // its directory.
    test::IsolatedEnvironment env;
    const std::string music = env.Dir().File("music");
    const std::string plugins = env.Dir().File("plugins");
    const std::string log = env.Dir().File("probe.log");
};

// The "query" action has the probe answer every query it knows and then log query=done. The test
// waits for that line before reading.
TEST_F(HostProcessTest, ThePluginSeesTheWindowAndEveryQueryAnswersAsTheTableSays) {
    auto player = Start({"--headless", music}, "query");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("query=done"); })) << player->Stderr();
    const auto lines = Lines();
    // rfind at position 0 is a starts-with check on the init report.
    EXPECT_EQ(lines.front().rfind("init window=set module=set find=same", 0), 0u) << lines.front();

    auto values = Values();
    // The expected first file name is built with Utf8ToAnsi, and the titles show the same narrow
    // form: the Omega in the band name, which that form cannot hold, comes back as '?'.
    const std::string first = Utf8ToAnsi(fs::path(music + "/01 Grüße.wav").string());
    // khz and channels match the 22050 and 2 written for the first file in SetUp. The untagged
    // second file's title falls back to its file name. Entry 3 does not exist, so its file and
    // title read <null>.
    const std::map<std::string, std::string> expected = {
        {"version", std::to_string(0x5012)},
        {"playing", "1"},
        {"lengths", "2"},
        {"khz", "22"},
        {"kbps", "706"},
        {"channels", "2"},
        {"volume", "200"},
        {"shuffle", "0"},
        {"repeat", "0"},
        {"video", "0"},
        {"unknown", "0"},
        {"count", "3"},
        {"pos", "0"},
        {"file0", first},
        {"title0",
         "Die ?mega-Band - Gr\xFC\xDF"
         "e aus K\xF6ln"},
        {"tagtitle0",
         "Gr\xFC\xDF"
         "e aus K\xF6ln"},
        {"tagartist0", "Die ?mega-Band"},
        {"title1", "02 plain"},
        {"tagtitle1", ""},
        {"tagartist1", ""},
        {"title2", "Band - Drei"},
        {"file2", music + "/sub/03 Drei.wav"},
        {"file3", "<null>"},
        {"title3", "<null>"},
        {"shuffleset", "1"},
        {"repeatset", "1"},
        {"volumeset", "77"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(values[key], value) << key;
    // The output time is only bounded, between 0 and 2500 ms, because playback runs on while the
    // probe queries.
    const std::chrono::milliseconds outputTime{std::stoi(values["outputms"])};
    EXPECT_GE(outputTime, 0ms);
    EXPECT_LE(outputTime, 2500ms);

    // SIGTERM must end the player with exit code 0 within 10 s, after which the log must close
    // with quit and unload.
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
    ExpectQuitBeforeUnload();
}

// The "commands" action sends player commands from a worker and logs the state after each. Its
// final WM_CLOSE ends the player by itself, so the test waits instead of sending a signal.
TEST_F(HostProcessTest, CommandsAndCloseFromAWorkerReachThePlayer) {
    auto player = Start({"--headless", music}, "commands");
    EXPECT_EQ(player->Wait(15s), 0) << "WM_CLOSE ends the player\n" << player->Stderr();
    auto values = Values();
    const std::map<std::string, std::string> expected = {
        {"afterstop", "0"}, {"afterplay", "1"},     {"afterpause", "3"},  {"afterresume", "1"},
        {"afternext", "1"}, {"afterprevious", "0"}, {"afterselect", "2"}, {"seek", "0"},
        {"hide", "1"},      {"show", "0"},          {"close", "0"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(values[key], value) << key;
    // The exact output time after the seek depends on timing, so only the lower bound of 700 ms is
    // checked.
    EXPECT_GE(std::stoi(values["afterseek"]), 700);
    ExpectQuitBeforeUnload();
}

// The "hammer" action keeps workers busy sending messages. SIGTERM must still end the player with
// 0 within 10 s, and a positive hammercalls shows that calls actually got through.
TEST_F(HostProcessTest, WorkersInsideSendMessageDoNotHoldUpTheExit) {
    auto player = Start({"--headless", music}, "hammer");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("hammering=1"); })) << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
    EXPECT_GT(std::stol(Values()["hammercalls"]), 0);
    ExpectQuitBeforeUnload();
}

// A restart from the handheld or the plug-in's dialog: the same process
// runs the program again under its own name, without the files it was
// started with, and so comes back where it was.
TEST_F(HostProcessTest, RestartRunsTheProgramAgainInTheSameProcessAndKeepsItsPlace) {
    // The "restart" action asks for a restart and logs where the restarted player came back, and
    // restoredms= is written last.
    auto player = Start({"--headless", music}, "restart");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("restoredms="); })) << player->Stderr();
    std::vector<std::size_t> inits;
    const auto lines = Lines();
    // The indices of the init lines are collected; exactly two means the plug-in started once in
    // each run.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("init ", 0) == 0)
            inits.push_back(i);
    }
    ASSERT_EQ(inits.size(), 2u);
    // Identical init lines mean the same pid and window state, and that pid is the child's own, so
    // the second run came from no new process.
    EXPECT_EQ(lines[inits[0]], lines[inits[1]]) << "same window state, same process id";
    EXPECT_NE(lines[inits[0]].find("pid=" + std::to_string(player->Pid())), std::string::npos);
    // quit must lie after restart=sent and before the second init.
    const std::size_t quit = Position("quit");
    EXPECT_GT(quit, Position("restart=sent"));
    EXPECT_LT(quit, inits[1]) << "the plug-in quit before the program ran again";
    // The window-class lock is still held after the restart, as seen from this separate test
    // process.
    EXPECT_TRUE(WindowClassLock::IsHeld(PLAYER_WINDOW_CLASS));

    auto values = Values();
    EXPECT_EQ(values["restoredcount"], "3");
    // The player comes back at entry 2 after at least 1200 ms, although its command line no longer
    // names the music folder.
    EXPECT_EQ(values["restoredpos"], "2") << "the entry it played, not the first of its files";
    EXPECT_GE(std::stoi(values["restoredms"]), 1200) << "and the time it was at";
    EXPECT_EQ(test::ReadFile("/proc/" + std::to_string(player->Pid()) + "/comm"), "zorva-player\n");
    std::string commandLine = test::ReadFile("/proc/" + std::to_string(player->Pid()) + "/cmdline");
    // /proc/pid/cmdline separates arguments with NUL bytes, so they are turned into spaces before
    // searching.
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    EXPECT_EQ(commandLine.find(music), std::string::npos) << commandLine;
    EXPECT_NE(commandLine.find("--headless"), std::string::npos) << commandLine;
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
}

// glibc marks its heap for large pages ("hg" in smaps) only where the kernel
// gives them on request; elsewhere it has them anyway, or never. A sanitizer
// brings its own allocator.
bool GlibcAsksForLargePages() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's own allocator replaces glibc's heap, so the large-page check does not apply.
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    // The selected mode is the one in brackets, and only the madvise mode gives a heap flag to
    // check.
    return test::ReadFile("/sys/kernel/mm/transparent_hugepage/enabled").find("[madvise]") !=
           std::string::npos;
}

// The program starts itself once more to have glibc's heap in large pages:
// it must stay the same process, with its name, its arguments and what the
// user told glibc.
TEST_F(HostProcessTest,
       StartedAgainForLargePagesItKeepsItsProcessNameArgumentsAndTheUsersTunables) {
    // The user's GLIBC_TUNABLES is passed in to see that the new start for large pages keeps it.
    auto player =
        Start({"--headless", music}, "query", {{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=8"}});
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("query=done"); })) << player->Stderr();
    const std::string proc = "/proc/" + std::to_string(player->Pid());
    // The pid in the first init line must be the child's pid, so the new start ran in place.
    EXPECT_NE(Lines().front().find(" pid=" + std::to_string(player->Pid())), std::string::npos);
    EXPECT_EQ(test::ReadFile(proc + "/comm"), "zorva-player\n");
    std::string commandLine = test::ReadFile(proc + "/cmdline");
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    // The original arguments, --headless followed by the music folder, must still be on the
    // command line.
    EXPECT_NE(commandLine.find("--headless " + music), std::string::npos) << commandLine;
    // glibc cuts its copy in the process's first environment at the first
    // colon once it has read it; what the user said stands in front.
    std::string environment = test::ReadFile(proc + "/environ");
    // With NUL bytes turned into newlines, a whole-line search finds the user's tunable exactly as
    // it was given.
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    EXPECT_NE(environment.find("\nGLIBC_TUNABLES=glibc.malloc.tcache_count=8\n"), std::string::npos)
        << environment;
    if (GlibcAsksForLargePages()) {
        const std::string maps = test::ReadFile(proc + "/smaps");
        const auto heap = maps.find("[heap]");
        ASSERT_NE(heap, std::string::npos);
        const auto flags = maps.find("VmFlags:", heap);
        ASSERT_NE(flags, std::string::npos);
        // Cuts out the VmFlags line that follows the heap mapping. The added space lets " hg "
        // match even when it is the last flag.
        const std::string heapFlags = maps.substr(flags, maps.find('\n', flags) - flags);
        EXPECT_NE((heapFlags + " ").find(" hg "), std::string::npos)
            << "the main heap is not marked for large pages: " << heapFlags;
    }
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
}

// The first run plays the folder and ends cleanly, leaving the state file behind. The log is then
// removed so that the second run's values are its own.
TEST_F(HostProcessTest, WithoutArgumentsTheLastPlaylistAndSettingsComeBack) {
    {
        auto player = Start({"--headless", music}, "query");
        ASSERT_TRUE(test::WaitUntil([&] { return LogHas("query=done"); })) << player->Stderr();
        ASSERT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
    }
    EXPECT_TRUE(fs::exists(env.Dir().File("state/zorva/player-state.json")));
    fs::remove(log);

    // No display at all: the player goes headless by itself.
    test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    // With no display variables and no arguments, the player must still start and bring back the
    // list.
    test::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    test::ScopedEnv noPlatform("QT_QPA_PLATFORM", std::nullopt);
    auto player = Start({}, "query");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("query=done"); })) << player->Stderr();
    auto values = Values();
    EXPECT_EQ(values["count"], "3");
    EXPECT_EQ(values["title0"],
              "Die ?mega-Band - Gr\xFC\xDF"
              "e aus K\xF6ln");
    EXPECT_EQ(values["title2"], "Band - Drei");
    // 77 is the value the first run's probe set through volumeset, and repeat 1 comes from
    // repeatset, so settings are kept as well as the list.
    EXPECT_EQ(values["volume"], "77") << "the first run's probe set it";
    EXPECT_EQ(values["repeat"], "1");
    EXPECT_NE(values["playing"], "1") << "a restored list waits for play";
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
}

// Checks the lock from outside: it is not held before the start, it is held while the player runs,
// and it is free again after a kill.
TEST_F(HostProcessTest, AnotherProcessSeesTheRunningPlayerAndItsFolder) {
    EXPECT_FALSE(WindowClassLock::IsHeld(PLAYER_WINDOW_CLASS));
    auto player = Start({"--headless", music}, "");
    ASSERT_TRUE(test::WaitUntil([] { return WindowClassLock::IsHeld(PLAYER_WINDOW_CLASS); }))
        << player->Stderr();

    CSettingsKey winamp;
    winamp.SetKeyPath("Software\\Winamp");
    // The player writes its program folder under Software\Winamp in the settings store. Canonical
    // paths are compared so that links make no difference.
    ASSERT_TRUE(test::WaitUntil([&] { return !winamp.ReadString("", "").empty(); }));
    EXPECT_EQ(fs::canonical(winamp.ReadString("", "")), fs::canonical(test::BinDir()))
        << "the launcher starts the player from there";

    // A second start with no files finds the running player and exits with 0, while the first
    // keeps running.
    auto second = Start({"--headless"}, "");
    EXPECT_EQ(second->Wait(10s), 0) << "the running player was asked to come to the front\n"
                                    << second->Stderr();
    EXPECT_TRUE(player->Running());

    // A killed process returns 128 plus the signal and gets no chance to clean up, yet the lock
    // must be free within 1 s.
    ASSERT_EQ(player->Stop(SIGKILL, 10s), 128 + SIGKILL);
    EXPECT_TRUE(test::WaitUntil([] { return !WindowClassLock::IsHeld(PLAYER_WINDOW_CLASS); }, 1s));
}

// What "Open with" runs while the player plays: the files join the running
// player's list and the first of them plays; the second start ends at once.
TEST_F(HostProcessTest, ASecondStartHandsItsFilesToTheRunningPlayerWhichPlaysTheFirst) {
    // The "follow" action logs a now line with count, position and play state. The test first
    // waits for the three entries playing from position 0.
    auto player = Start({"--headless", music}, "follow");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("now count=3 pos=0 playing=1"); }))
        << player->Stderr();
    const std::string more = env.Dir().File("more");
    fs::create_directories(more + "/folder");
    // A name with a line break goes through.
    const std::string odd = more + "/odd\nname é.wav";
    // A file name with a line break and a non-ASCII letter must reach the running player intact.
    ASSERT_TRUE(zorva::WriteWav(odd, {2000, 8000, 1, 330}));
    ASSERT_TRUE(zorva::WriteWav(more + "/folder/a.wav", {2000, 8000, 1, 330}));
    ASSERT_TRUE(zorva::WriteWav(more + "/folder/b.wav", {2000, 8000, 1, 330}));

    // One file and one folder of two files join the list: 3 + 1 + 2 = 6 entries, and the first new
    // entry, at position 3, plays.
    auto second = Start({"--headless", odd, more + "/folder"}, "");
    EXPECT_EQ(second->Wait(10s), 0) << second->Stderr();
    EXPECT_TRUE(test::WaitUntil([&] { return LogHas("now count=6 pos=3 playing=1"); }))
        << test::ReadFile(log) << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
}

// The window-class lock is taken early in the start; a signal from then on
// waits for the event loop and ends the player cleanly.
TEST_F(HostProcessTest, ATerminationSignalWhileStartingEndsThePlayerCleanly) {
    // The signal comes as soon as the lock is held, early in the start, and the exit code must
    // still be 0.
    auto player = Start({"--headless", music}, "");
    ASSERT_TRUE(test::WaitUntil([] { return WindowClassLock::IsHeld(PLAYER_WINDOW_CLASS); }))
        << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
}

// The player with its window on an X server of the test's own.
class WindowedHostProcessTest : public HostProcessTest {
protected:
    // Skips when Xvfb or xdotool is missing; otherwise it sets up the shared fixture and starts a
    // private X server.
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // Xlib, libxcb and Qt's X11 platform lock in ways ThreadSanitizer
        // cannot follow; the headless tests run the same paths under it.
        GTEST_SKIP() << "X11 under ThreadSanitizer";
#endif
        if (!test::XvfbDisplay::Available() || !fs::exists(XDOTOOL))
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps)";
        HostProcessTest::SetUp();
        display_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(display_->Started());
    }

    // Unlike Start, this gives the whole environment here, with DISPLAY set to the test's server
    // and Qt set to xcb.
    std::unique_ptr<ChildProcess> StartWindowed(std::vector<std::string> arguments,
                                                const std::string& action) {
        arguments.insert(arguments.begin(), {"--plugin-dir", plugins});
        return std::make_unique<ChildProcess>(
            test::BinDir() + "/zorva-player", arguments,
            std::map<std::string, std::string>{{"DISPLAY", display_->Name()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"ZORVA_PROBE_LOG", log},
                                               {"ZORVA_PROBE_ACTION", action}});
    }

    // Whether a window of that exact name is mapped.
    bool Visible(const std::string& name) {
        // xdotool matches names as a regular expression, so the name is anchored at both ends.
        // Exit code 0 with empty output still counts as not visible.
        ChildProcess search(XDOTOOL, {"search", "--onlyvisible", "--name", "^" + name + "$"},
                            {{"DISPLAY", display_->Name()}});
        return search.Wait(20s) == 0 && !search.Stdout().empty();
    }

    static constexpr char XDOTOOL[] = "/usr/bin/xdotool";
    std::unique_ptr<test::XvfbDisplay> display_;
};

TEST_F(WindowedHostProcessTest, ASecondStartWithoutFilesBringsTheWindowBack) {
    // The "hide" action hides the window and logs hidden=1, and the test then waits until xdotool
    // no longer sees the window.
    auto player = StartWindowed({music}, "hide");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("hidden=1"); }, 20s)) << player->Stderr();
    ASSERT_TRUE(test::WaitUntil([&] { return !Visible("Zorva-Player"); })) << player->Stderr();

    // A second start without files must make the hidden window visible again.
    auto second = Start({}, "");
    EXPECT_EQ(second->Wait(10s), 0) << second->Stderr();
    EXPECT_TRUE(test::WaitUntil([&] { return Visible("Zorva-Player"); })) << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0) << player->Stderr();
}

// A player that holds the window but takes no files (one of an older
// version): the second start says so in a box, and a termination signal
// still ends it while the box is open.
TEST_F(WindowedHostProcessTest, ATerminationSignalEndsASecondStartWhoseBoxIsOpen) {
    // The test takes the window-class lock itself, so the second start finds the lock held but no
    // player that takes files.
    const auto held = WindowClassLock::Acquire(PLAYER_WINDOW_CLASS);
    ASSERT_NE(held, nullptr);
    // The second start's message box appears under the player window's name. SIGTERM must then end
    // it within 3 s with exit code 1.
    auto second = StartWindowed({music}, "");
    ASSERT_TRUE(test::WaitUntil([&] { return Visible("Zorva-Player"); }, 20s)) << second->Stderr();
    // Far below "never", far above what an exit takes on a loaded machine.
    EXPECT_EQ(second->Stop(SIGTERM, 3s), 1) << second->Stderr();
}

// A modal dialog of a plug-in is open: the signal ends the player all the
// same, and the plug-in is unloaded in order.
TEST_F(WindowedHostProcessTest, ATerminationSignalEndsThePlayerWhileAPluginDialogIsOpen) {
    // The "dialog" action opens a modal dialog named Probe-Dialog. Once it is visible, SIGTERM
    // must end the player with 0 within 3 s, and the log must still end with quit and unload.
    auto player = StartWindowed({music}, "dialog");
    ASSERT_TRUE(test::WaitUntil([&] { return Visible("Probe-Dialog"); }, 20s)) << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 3s), 0) << player->Stderr();
    ExpectQuitBeforeUnload();
}

TEST_F(HostProcessTest, BrokenPluginsAreReportedAndSkipped) {
    // A text file named gen_junk.so and three linked libraries from the probe folder must each be
    // named on standard error as skipped.
    test::WriteFile(plugins + "/gen_junk.so", "no library");
    for (const char* name : {"gen_noentry.so", "gen_nullrecord.so", "gen_badversion.so"})
        fs::create_symlink(std::string(PROBE_PLUGIN_DIR) + "/" + name, plugins + "/" + name);
    auto player = Start({"--headless", music}, "");
    // The probe's init line shows that loading went on past the broken plug-ins.
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("init "); })) << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0);
    const std::string errors = player->Stderr();
    for (const char* name :
         {"gen_junk.so", "gen_noentry.so", "gen_nullrecord.so", "gen_badversion.so"})
        EXPECT_NE(errors.find(std::string("Plug-in ") + name + " übersprungen"), std::string::npos)
            << name << "\n"
            << errors;
    ExpectQuitBeforeUnload();
}

TEST_F(HostProcessTest, HeadlessCancelsModalDialogsAndAnswersBoxesOnStandardError) {
    // Headless, the probe's modal dialog is rejected and returns 0, and a message box is answered
    // yes. The box's title and text, and the dialog's name, go to standard error.
    auto player = Start({"--headless", music}, "dialog");
    ASSERT_TRUE(test::WaitUntil([&] { return LogHas("shownwasvisible="); })) << player->Stderr();
    auto values = Values();
    EXPECT_EQ(values["hiddenwasvisible"], "1");
    EXPECT_EQ(values["dialog"], "0") << "rejected";
    EXPECT_EQ(values["prompt"], "yes");
    EXPECT_EQ(values["shownwasvisible"], "0");
    EXPECT_EQ(player->Stop(SIGTERM, 10s), 0);
    const std::string errors = player->Stderr();
    EXPECT_NE(errors.find("Probe: Probe fragt\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"Probe-Dialog\""), std::string::npos) << errors;
}

}  // namespace
}  // namespace zorva
