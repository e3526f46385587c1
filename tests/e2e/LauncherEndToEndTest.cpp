// ZorvaLauncher as a program on loopback with a temporary store, and the
// port hand-over between it and the real player host with its plug-in.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/CSettingsKey.h"
#include "protocol/MessageCodes.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/TcpSockets.h"
#include "tests/support/TestWorld.h"
#include "tests/support/XvfbDisplay.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::Header;
using test::LoopbackPeer;
using test::WaitUntil;

std::string Launcher() {
    return test::BinDir() + "/ZorvaLauncher";
}

class LauncherProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = test::FreeTcpPort();
        ASSERT_TRUE(test::WritePluginSettings(port_));
        CSettingsKey key;
        key.SetKeyPath("Software\\Winamp");
        key.WriteString("", test::BinDir());
    }

    void SetServerPort(std::uint16_t port) {
        port_ = port;
        CSettingsKey key;
        key.SetKeyPath("Software\\Oskavel\\Zorva");
        key.WriteDword("ServerPort", port_);
    }

    std::map<std::string, std::string> Environment() const {
        return {{"QT_QPA_PLATFORM", "offscreen"},
                {"ZORVA_PROMPT_LOG", env_.Dir().File("prompts.log")}};
    }

    std::string Prompts() const { return test::ReadFile(env_.Dir().File("prompts.log")); }

    test::IsolatedEnvironment env_;
    std::uint16_t port_ = 0;
};

TEST_F(LauncherProgramTest, HelpAndVersionAnswerWithoutAWindow) {
    ChildProcess help(Launcher(), {"--help"}, {{"QT_QPA_PLATFORM", "no-such-platform"}});
    EXPECT_EQ(help.Wait(10s), 0);
    EXPECT_NE(help.Stdout().find("Aufruf: ZorvaLauncher"), std::string::npos) << help.Stdout();

    ChildProcess version(Launcher(), {"--version"}, {{"QT_QPA_PLATFORM", "no-such-platform"}});
    EXPECT_EQ(version.Wait(10s), 0);
    EXPECT_EQ(version.Stdout(), "ZorvaLauncher " ZORVA_VERSION "\n");
}

// The session start is the user's choice: on writes an entry that starts this
// very program, off takes it away again, and nothing else is accepted.
TEST_F(LauncherProgramTest, AutostartIsSwitchedOnAndOffByTheUser) {
    const std::string entry = env_.Dir().File("config/autostart/zorva-launcher.desktop");
    ASSERT_FALSE(fs::exists(entry)) << "never written without being asked";

    ChildProcess on(Launcher(), {"--autostart", "on"}, Environment());
    EXPECT_EQ(on.Wait(10s), 0) << on.Stderr();
    const std::string written = test::ReadFile(entry);
    EXPECT_NE(written.find("[Desktop Entry]\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nExec=\"" + fs::canonical(Launcher()).string() + "\"\n"),
              std::string::npos)
        << written;
    EXPECT_FALSE(fs::exists(entry + ".part"));

    for (const char* wrong : {"yes", ""}) {
        std::vector<std::string> arguments{"--autostart"};
        if (*wrong)
            arguments.push_back(wrong);
        ChildProcess refused(Launcher(), arguments, Environment());
        EXPECT_EQ(refused.Wait(10s), 2) << wrong;
        EXPECT_TRUE(fs::exists(entry)) << wrong;
    }

    ChildProcess off(Launcher(), {"--autostart", "off"}, Environment());
    EXPECT_EQ(off.Wait(10s), 0) << off.Stderr();
    EXPECT_FALSE(fs::exists(entry));
}

// Other programs end the launcher with SIGTERM or SIGINT: quietly, and
// within the window's 2000 ms even while a client holds the service.
TEST_F(LauncherProgramTest, TerminationSignalsEndItQuicklyWithoutAQuestion) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SetServerPort(test::FreeTcpPort());
        ChildProcess launcher(Launcher(), {}, Environment());
        ASSERT_TRUE(launcher.Started());
        LoopbackPeer silent;
        ASSERT_TRUE(silent.ConnectWhenListening(port_)) << launcher.Stderr();

        // Exit code 0: the service thread ended within the window's wait.
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(launcher.Stop(signal, 5s), 0) << launcher.Stderr();
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
        EXPECT_TRUE(silent.WaitClosed(1s));
        EXPECT_EQ(Prompts(), "");
    }
}

// "Beenden" has asked its question and the box waits in an event loop of
// its own: a signal ends the launcher all the same, as quietly.
TEST_F(LauncherProgramTest, ATerminationSignalEndsItWhileItsQuestionIsOpen) {
    constexpr char XDOTOOL[] = "/usr/bin/xdotool";
    if (!test::XvfbDisplay::Available() || !fs::exists(XDOTOOL))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps)";
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Started());
    const std::map<std::string, std::string> windowed{{"DISPLAY", display.Name()},
                                                      {"QT_QPA_PLATFORM", "xcb"}};
    // The window and the box both carry the launcher's caption.
    auto windows = [&] {
        ChildProcess search(XDOTOOL, {"search", "--onlyvisible", "--name", "^ZorvaLauncher$"},
                            {{"DISPLAY", display.Name()}});
        search.Wait(20s);
        const std::string found = search.Stdout();
        return std::count(found.begin(), found.end(), '\n');
    };
    // Real boxes: no scripted answers.
    ChildProcess launcher(Launcher(), {}, windowed);
    ASSERT_TRUE(WaitUntil([&] { return windows() >= 1; }, 20s)) << launcher.Stderr();
    const auto before = windows();
    ChildProcess quit(Launcher(), {"--quit"}, windowed);
    EXPECT_EQ(quit.Wait(10s), 0) << quit.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return windows() > before; }, 20s)) << launcher.Stderr();
    EXPECT_EQ(launcher.Stop(SIGTERM, 3s), 0) << launcher.Stderr();
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream list(test::ReadFile(task.path().string() + "/children"));
        for (pid_t child = 0; list >> child;)
            children.push_back(child);
    }
    return children;
}

// Whether `pid` holds the socket that listens on `port`, found without
// touching the port (a probe connection would occupy the launcher).
bool ProcessListensOn(pid_t pid, std::uint16_t port) {
    return !test::SocketsOf(pid, test::TcpState::Listen, port).empty();
}

bool ProcessExists(pid_t pid) {
    struct stat info {};
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
}

class HandOverTest : public LauncherProgramTest {
protected:
    void SetUp() override {
        if (!fs::exists(test::BinDir() + "/zorva-player") ||
            !fs::exists(test::BinDir() + "/plugins/gen_Zorva.so"))
            GTEST_FAIL()
                << "missing, but needed: build/bin/zorva-player and build/bin/plugins/gen_Zorva.so";
        LauncherProgramTest::SetUp();
    }

    // The players of the tests must not outlive them.
    void TearDown() override {
        for (pid_t pid : strays_)
            if (ProcessExists(pid))
                ::kill(pid, SIGKILL);
    }

    // True when the plug-in greets a client on the port.
    bool PluginGreets() {
        LoopbackPeer client;
        if (!client.Connect(port_))
            return false;
        const auto hello = client.Receive(HELLO_PACKET_SIZE, 2s);
        return hello.size() == HELLO_PACKET_SIZE && hello[0] == 0x00 && hello[1] == 0x0B &&
               hello[2] == 0x04 && hello[3] == 0x00;
    }

    std::vector<pid_t> strays_;
};

TEST_F(HandOverTest, AClientHasThePlayerStartedAndTheLauncherReturnsAfterIt) {
    ChildProcess launcher(Launcher(), {}, Environment());
    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port_)) << launcher.Stderr();
    ASSERT_TRUE(client.Send(Header(CMD_START_PLAYER, 0)));
    EXPECT_TRUE(client.WaitClosed(5s));

    ASSERT_TRUE(WaitUntil([&] { return !ChildrenOf(launcher.Pid()).empty(); }));
    const pid_t player = ChildrenOf(launcher.Pid()).front();
    strays_.push_back(player);
    EXPECT_TRUE(WaitUntil([&] { return ProcessListensOn(player, port_); }, 15s));
    EXPECT_TRUE(PluginGreets());

    ASSERT_EQ(::kill(player, SIGTERM), 0);
    // Gone, and reaped by the launcher: no zombie stays.
    EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(player); }, 10s));
    // Once the pause after the start is over, the launcher listens again.
    LoopbackPeer next;
    EXPECT_TRUE(next.ConnectWhenListening(port_, 20s));
    EXPECT_TRUE(launcher.Running());
}

TEST_F(HandOverTest, APlayerStartedByHandTakesThePortFromTheLauncher) {
    ChildProcess launcher(Launcher(), {}, Environment());
    {
        LoopbackPeer probe;
        ASSERT_TRUE(probe.ConnectWhenListening(port_)) << launcher.Stderr();
    }
    ChildProcess player(test::BinDir() + "/zorva-player", {}, Environment());
    ASSERT_TRUE(player.Started());
    strays_.push_back(player.Pid());
    EXPECT_TRUE(WaitUntil([&] { return ProcessListensOn(player.Pid(), port_); }, 15s))
        << "player: " << player.Stderr() << "\nlauncher: " << launcher.Stderr();
    EXPECT_TRUE(PluginGreets());
    // The plug-in got the port without a complaint.
    EXPECT_EQ(Prompts().find("konnte nicht gestartet"), std::string::npos) << Prompts();
    EXPECT_TRUE(launcher.Running());
}

}  // namespace
}  // namespace zorva
