// The client, the player and the launcher as native Wayland clients of
// weston, which has no screen here: their windows appear in its scene graph
// and, where weston has a seat, they take keys. Headless weston has no seat,
// and Qt 6.4's text input then needs QT_IM_MODULE; nested in the test's
// Xvfb weston has one, and nothing is set, as in a real session.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "common/CSettingsKey.h"
#include "protocol/StatusRecord.h"
#include "tests/client/ui/ScriptedPlayerServer.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WestonSession.h"
#include "tests/support/XvfbDisplay.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::LoopbackPeer;
using test::WaitUntil;

const char XDOTOOL[] = "/usr/bin/xdotool";
const char NO_TRAY_NOTE_START[] = "Diese Arbeitsumgebung hat keinen Infobereich";
const char EXIT_QUESTION_START[] = "Wenn Sie den ZorvaLauncher beenden";

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class WaylandEndToEnd : public ::testing::Test {
protected:
    // `xDisplay` empty: headless weston.
    void StartCompositor(const std::string& xDisplay = {}) {
        for (const char* program : {"Zorva", "ZorvaLauncher", "zorva-player", "zorva-make-demo"})
            if (!fs::exists(test::BinDir() + "/" + program))
                GTEST_FAIL() << "missing, but needed: build/bin/" << program;
        if (!test::WestonSession::Available())
            GTEST_FAIL() << "missing, but needed: weston (scripts/install-deps)";
        ASSERT_TRUE(bus_.Started()) << "needs dbus-daemon (scripts/install-deps)";
        weston_ = std::make_unique<test::WestonSession>(xDisplay);
        ASSERT_TRUE(weston_->Started()) << weston_->Log();
        headless_ = xDisplay.empty();
    }

    // A Wayland client of the test's weston, on the test's bus (which has no
    // notification area, as GNOME has none), its boxes scripted.
    std::map<std::string, std::string> Environment(
        const std::string& answers = {}, std::map<std::string, std::string> extra = {}) const {
        std::map<std::string, std::string> environment = weston_->ClientEnvironment();
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus_.Address();
        environment["ZORVA_PROMPT_LOG"] = PromptLog();
        environment["ZORVA_PROMPT_ANSWERS"] = answers;
        environment["ZORVA_ENGINE"] = "clock";
        environment["ZORVA_SYSTEM_POWER"] = "record";
        if (headless_)
            environment["QT_IM_MODULE"] = "none";
        for (auto& [name, value] : extra)
            environment[name] = value;
        return environment;
    }

    // The client reads the handheld's store.
    std::map<std::string, std::string> ClientEnvironment(const std::string& answers = {}) const {
        return Environment(answers, {{"ZORVA_REGISTRY", env_.HandheldRegistry()}});
    }

    std::unique_ptr<ChildProcess> Start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const std::map<std::string, std::string>& environment) {
        return std::make_unique<ChildProcess>(test::BinDir() + "/" + program, arguments,
                                              environment);
    }

    // Waits for the window; says what weston showed instead.
    ::testing::AssertionResult Shows(ChildProcess& process, const std::string& title) {
        if (WaitUntil([&] { return weston_->Shows(process.Pid(), title); }, 30s))
            return ::testing::AssertionSuccess();
        std::string shown;
        for (const auto& window : weston_->Windows())
            shown += " '" + window.title + "' of " + std::to_string(window.pid);
        return ::testing::AssertionFailure()
               << "no window '" << title << "' of " << process.Pid() << "; shown:" << shown
               << "\nstderr: " << process.Stderr();
    }

    std::string PromptLog() const { return env_.Dir().File("prompts.log"); }
    std::string Prompts() const {
        return fs::exists(PromptLog()) ? test::ReadFile(PromptLog()) : std::string();
    }

    std::string Music() {
        const std::string music = env_.Dir().File("music");
        if (!fs::exists(music)) {
            ChildProcess demo(test::BinDir() + "/zorva-make-demo", {music});
            EXPECT_EQ(demo.Wait(60s), 0) << demo.Stderr();
        }
        return music;
    }

    void ConfigureClient(std::uint16_t port, bool withHost) {
        test::ScopedEnv store("ZORVA_REGISTRY", env_.HandheldRegistry());
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(u"Software\\Oskavel\\Zorva");
        key.WriteString(u"RemoteHost", withHost ? u"127.0.0.1" : u"");
        key.WriteDword(u"RemotePort", port);
        key.WriteDword(u"AutoConnect", 1);
        key.SetKeyPath(u"Software\\Oskavel\\Zorva\\Keys");
        key.WriteDword(u"Play", 0x74);  // F5
    }

    static bool ConnectGreeted(LoopbackPeer& client, std::uint16_t port) {
        return WaitUntil(
            [&] {
                return client.ConnectWhenListening(port, 200ms) &&
                       client.Read(HELLO_PACKET_SIZE, 3s);
            },
            30s);
    }

    test::IsolatedEnvironment env_;
    test::PrivateBus bus_;
    std::unique_ptr<test::WestonSession> weston_;
    bool headless_ = true;
};

// --- weston without a screen or a seat ---------------------------------------

// The settings dialog opens by itself while no PC is set: its line edits
// are what Qt's text input would crash on without QT_IM_MODULE.
TEST_F(WaylandEndToEnd, TheClientShowsItsWindowAndItsSettings) {
    StartCompositor();
    test::ScriptedPlayerServer server;
    ConfigureClient(server.Port(), false);
    {
        auto client = Start("Zorva", {}, ClientEnvironment("cancel"));
        EXPECT_TRUE(Shows(*client, "Einstellungen"));
        EXPECT_TRUE(client->Running()) << client->Stderr();
        EXPECT_TRUE(client->Stop(SIGTERM, 10s).has_value());
    }
    ConfigureClient(server.Port(), true);
    auto client = Start("Zorva", {}, ClientEnvironment());
    EXPECT_TRUE(Shows(*client, "Zorva"));
    EXPECT_TRUE(server.WaitForConnection()) << client->Stderr();
    EXPECT_EQ(client->Stop(SIGTERM, 10s), 0) << client->Stderr();
    EXPECT_EQ(client->Stderr().find("xcb"), std::string::npos) << client->Stderr();
}

TEST_F(WaylandEndToEnd, ThePlayerShowsItsWindowAndPlays) {
    StartCompositor();
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(test::WritePluginSettings(port));
    auto player = Start("zorva-player", {Music()}, Environment());
    EXPECT_TRUE(Shows(*player, "Zorva-Player"));
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client, port)) << player->Stderr();
    EXPECT_TRUE(
        client.ReadStatusUntil([](const StatusRecord& r) { return r.playState == 1; }, 20s));
    EXPECT_EQ(player->Stop(SIGTERM, 15s), 0) << player->Stderr();
}

// Wayland has no notification area here (nothing on the bus offers one):
// the window stays from the start, says so once, and the desktop entry's
// "Beenden" (ZorvaLauncher --quit) asks like the menu's.
TEST_F(WaylandEndToEnd, TheLauncherWithoutATrayStaysAWindowAndEndsFromTheMenuEntry) {
    StartCompositor();
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(test::WritePluginSettings(port));
    auto launcher = Start("ZorvaLauncher", {}, Environment("ok,no,yes"));
    ASSERT_TRUE(Shows(*launcher, "ZorvaLauncher"));
    ASSERT_TRUE(WaitUntil([&] { return Count(Prompts(), NO_TRAY_NOTE_START) == 1; })) << Prompts();

    auto quit = [&] {
        ChildProcess request(test::BinDir() + "/ZorvaLauncher", {"--quit"}, Environment());
        return request.Wait(20s);
    };
    EXPECT_EQ(quit(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(Prompts(), EXIT_QUESTION_START) == 1; })) << Prompts();
    // Answered No: long past the 100 ms in which a launcher with a tray
    // hides its window, it is still there, and said its note only once.
    EXPECT_TRUE(weston_->Shows(launcher->Pid(), "ZorvaLauncher"));
    EXPECT_TRUE(launcher->Running());

    EXPECT_EQ(quit(), 0);
    EXPECT_EQ(launcher->Wait(20s), 0) << launcher->Stderr();
    EXPECT_EQ(Count(Prompts(), NO_TRAY_NOTE_START), 1u) << Prompts();
    EXPECT_EQ(Count(Prompts(), EXIT_QUESTION_START), 2u) << Prompts();
    // Nobody left to ask.
    EXPECT_EQ(quit(), 1);
}

// A GNOME Wayland session as the desktop starts a program: no platform
// chosen, and XWayland's X display at hand too. The windows go to the
// Wayland compositor, natively.
TEST_F(WaylandEndToEnd, InAGnomeSessionTheProgramsPickWaylandThemselves) {
    StartCompositor();
    ASSERT_TRUE(test::XvfbDisplay::Available()) << "needs Xvfb (scripts/install-deps)";
    test::XvfbDisplay xwayland;
    ASSERT_TRUE(xwayland.Started());
    test::ScriptedPlayerServer server;
    ConfigureClient(server.Port(), true);
    ASSERT_TRUE(test::WritePluginSettings(test::FreeTcpPort()));
    const std::map<std::string, std::string> gnome{{"QT_QPA_PLATFORM", ""},
                                                   {"DISPLAY", xwayland.Name()},
                                                   {"XDG_SESSION_TYPE", "wayland"},
                                                   {"XDG_CURRENT_DESKTOP", "GNOME"}};
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        const char* title;
    } programs[] = {
        {"Zorva", {}, ClientEnvironment(), "Zorva"},
        {"zorva-player", {Music()}, Environment(), "Zorva-Player"},
        {"ZorvaLauncher", {}, Environment(), "ZorvaLauncher"},
    };
    for (const auto& p : programs) {
        auto environment = p.environment;
        for (const auto& [name, value] : gnome)
            environment[name] = value;
        auto process = Start(p.program, p.arguments, environment);
        EXPECT_TRUE(Shows(*process, p.title)) << p.program;
        EXPECT_EQ(process->Stop(SIGTERM, 15s), 0) << p.program << process->Stderr();
    }
}

// --- weston with a seat: the keyboard of the test's Xvfb ---------------------

class WaylandSeat : public WaylandEndToEnd {
protected:
    void SetUp() override {
        if (!test::XvfbDisplay::Available() || access(XDOTOOL, X_OK) != 0)
            GTEST_FAIL() << "missing, but needed: Xvfb and xdotool (scripts/install-deps)";
        display_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(display_->Started());
        StartCompositor(display_->Name());
        // Weston's output window takes the X keyboard, which is its seat's.
        std::string window;
        ASSERT_TRUE(WaitUntil([&] {
            window = Xdotool({"search", "--class", "Weston Compositor"});
            return !window.empty();
        }));
        int status = -1;
        Xdotool({"windowfocus", "--sync", window.substr(0, window.find('\n'))}, &status);
        ASSERT_EQ(status, 0);
    }

    // Presses `key` on the test's X display, into weston's focused window.
    void Press(const std::string& key) {
        int status = -1;
        Xdotool({"key", key}, &status);
        EXPECT_EQ(status, 0) << key;
    }

    void Type(const std::string& text) {
        int status = -1;
        Xdotool({"type", "--delay", "50", text}, &status);
        EXPECT_EQ(status, 0) << text;
    }

    std::string Xdotool(const std::vector<std::string>& arguments, int* status = nullptr) {
        ChildProcess tool(XDOTOOL, arguments, {{"DISPLAY", display_->Name()}});
        const auto exit = tool.Wait(20s);
        if (status)
            *status = exit.value_or(-1);
        return tool.Stdout();
    }

    std::unique_ptr<test::XvfbDisplay> display_;
};

TEST_F(WaylandSeat, ThePlayerTakesItsKeys) {
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(test::WritePluginSettings(port));
    auto player = Start("zorva-player", {Music()}, Environment());
    ASSERT_TRUE(Shows(*player, "Zorva-Player"));
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client, port)) << player->Stderr();
    ASSERT_TRUE(
        client.ReadStatusUntil([](const StatusRecord& r) { return r.playState == 1; }, 20s));
    // The first key may come before weston has given the new window the
    // keyboard: pressed again until the record shows it.
    EXPECT_TRUE(WaitUntil(
        [&] {
            Press("c");  // pause
            return client
                .ReadStatusUntil([](const StatusRecord& r) { return r.playState == 3; }, 2s)
                .has_value();
        },
        30s))
        << player->Stderr();
    Press("v");  // stop
    EXPECT_TRUE(client.ReadStatusUntil([](const StatusRecord& r) { return r.playState == 0; }, 20s))
        << player->Stderr();
    EXPECT_EQ(player->Stop(SIGTERM, 15s), 0) << player->Stderr();
}

// Typed into the settings' line edit, with no QT_IM_MODULE: a session with
// a seat needs none. The PC typed there is where the client then connects.
TEST_F(WaylandSeat, TheClientTakesTypedTextAndItsBoundKey) {
    test::ScriptedPlayerServer server;
    ConfigureClient(server.Port(), false);
    auto client = Start("Zorva", {}, ClientEnvironment());
    ASSERT_TRUE(Shows(*client, "Einstellungen"));
    Type("127.0.0.1");
    Press("Return");
    ASSERT_TRUE(Shows(*client, "Zorva"));
    ASSERT_TRUE(server.WaitForConnection()) << client->Stderr();
    Press("F5");
    ASSERT_TRUE(server.WaitForCommands(1)) << client->Stderr();
    EXPECT_EQ(server.Commands().front().code, CMD_PLAY);
    EXPECT_EQ(client->Stop(SIGTERM, 10s), 0) << client->Stderr();
}

TEST_F(WaylandSeat, TheLauncherWindowTakesEscapeAsItsWayOut) {
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(test::WritePluginSettings(port));
    auto launcher = Start("ZorvaLauncher", {}, Environment("ok,no,yes"));
    ASSERT_TRUE(Shows(*launcher, "ZorvaLauncher"));
    ASSERT_TRUE(WaitUntil([&] { return Count(Prompts(), NO_TRAY_NOTE_START) == 1; }));
    Press("Escape");
    ASSERT_TRUE(WaitUntil([&] { return Count(Prompts(), EXIT_QUESTION_START) == 1; }))
        << Prompts() << launcher->Stderr();
    EXPECT_TRUE(launcher->Running());
    Press("Escape");
    EXPECT_EQ(launcher->Wait(20s), 0) << launcher->Stderr();
    EXPECT_EQ(Count(Prompts(), EXIT_QUESTION_START), 2u) << Prompts();
}

}  // namespace
}  // namespace zorva
