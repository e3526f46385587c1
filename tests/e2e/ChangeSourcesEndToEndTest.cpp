// Every way the player changes reaches a connected handheld at once, not
// with the next regular record 9 s later: its own command, a key in the
// player's window, a desktop remote over MPRIS, a track that ends by
// itself. The real player with its window on a private X server, the
// plug-in, a private session bus and playerctl.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tests/e2e/PlayerWithPlugin.h"
#include "tests/support/TestWorld.h"
#include "tests/support/XvfbDisplay.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::LoopbackPeer;
using test::WaitUntil;

constexpr char DBUS_DAEMON[] = "/usr/bin/dbus-daemon";
constexpr char PLAYERCTL[] = "/usr/bin/playerctl";
constexpr char XDOTOOL[] = "/usr/bin/xdotool";
// Well inside the regular record's 9 s, and far beyond what a change takes
// on a loaded machine: a record that shows the change within it was sent
// for the change.
constexpr auto AT_ONCE = 3s;

class ChangeSourcesEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {DBUS_DAEMON, PLAYERCTL, XDOTOOL}) {
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << "needs " << tool << " (scripts/install-deps)";
        }
        if (!test::XvfbDisplay::Available())
            GTEST_SKIP() << "needs Xvfb (scripts/install-deps)";
        if (!test::PlayerWithPlugin::Available())
            GTEST_SKIP() << "needs zorva-player and plugins/gen_Zorva.so in build/bin";
        display_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(display_->Started());
        bus_ = std::make_unique<ChildProcess>(
            DBUS_DAEMON, std::vector<std::string>{"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(WaitUntil([&] { return bus_->Stdout().find('\n') != std::string::npos; }))
            << bus_->Stderr();
        address_ = bus_->Stdout().substr(0, bus_->Stdout().find('\n'));

        // The second track is short: it ends by itself during the test.
        fs::create_directories(music_);
        const struct {
            const char* title;
            std::chrono::milliseconds length;
        } tracks[] = {{"Erste Spur", 120s}, {"Kurze Spur", 4s}, {"Dritte Spur", 120s}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(WriteTaggedWav(music_ + "/" + std::to_string(i) + ".wav",
                                       {tracks[i].title, "Kühn", "Live", WavTagKind::Id3v2},
                                       {static_cast<int>(tracks[i].length.count()), 8000, 1, 440}));
        }
        player_.StartWindowed(music_, display_->Name(), {{"DBUS_SESSION_BUS_ADDRESS", address_}});
        ASSERT_TRUE(player_.ConnectGreeted(client_)) << player_.Process().Stderr();
        ASSERT_TRUE(client_.ReadStatusUntil([](const StatusRecord& r) {
            return r.playState == PLAYSTATE_PLAYING && r.title == "Erste Spur";
        })) << player_.Process().Stderr();
    }

    void TearDown() override { EXPECT_EQ(player_.Stop(), 0); }

    bool Run(const char* program, const std::vector<std::string>& arguments) {
        ChildProcess run(program, arguments,
                         {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"DISPLAY", display_->Name()}});
        const auto status = run.Wait(20s);
        if (status == 0)
            return true;
        ADD_FAILURE() << program << ": " << run.Stderr();
        return false;
    }
    bool Playerctl(const std::vector<std::string>& arguments) {
        std::vector<std::string> line{"--player=zorva"};
        for (const auto& argument : arguments)
            line.push_back(argument);
        return Run(PLAYERCTL, line);
    }
    // A key pressed in the player's window, as on the PC's keyboard.
    bool KeyInPlayerWindow(const std::string& key) {
        return Run(XDOTOOL, {"search", "--sync", "--onlyvisible", "--name", "^Zorva-Player$",
                             "windowfocus", "--sync", "key", key});
    }

    std::unique_ptr<test::XvfbDisplay> display_;
    std::unique_ptr<ChildProcess> bus_;
    std::string address_;
    test::PlayerWithPlugin player_;
    const std::string music_ = player_.Env().Dir().File("music");
    LoopbackPeer client_;
};

TEST_F(ChangeSourcesEndToEnd, EveryChangeReachesTheHandheldAtOnceWhoeverMadeIt) {
    struct Source {
        const char* name;
        std::function<bool()> change;
        std::function<bool(const StatusRecord&)> shows;
        std::chrono::milliseconds within = AT_ONCE;
    };
    const auto state = [](std::int32_t wanted) {
        return [wanted](const StatusRecord& r) { return r.playState == wanted; };
    };
    const Source sources[] = {
        {"handheld CMD_PAUSE", [&] { return client_.SendCommand(CMD_PAUSE); },
         state(PLAYSTATE_PAUSED)},
        {"key C in the player's window", [&] { return KeyInPlayerWindow("c"); },
         state(PLAYSTATE_PLAYING)},
        {"MPRIS Pause", [&] { return Playerctl({"pause"}); }, state(PLAYSTATE_PAUSED)},
        {"MPRIS Play", [&] { return Playerctl({"play"}); }, state(PLAYSTATE_PLAYING)},
        {"MPRIS Volume",
         [&] {
             return Playerctl({"volume", "0.25"});
         },
         [](const StatusRecord& r) { return r.volume == 64; }},
        {"MPRIS Shuffle on",
         [&] {
             return Playerctl({"shuffle", "On"});
         },
         [](const StatusRecord& r) { return r.shuffle == 1; }},
        {"MPRIS Shuffle off",
         [&] {
             return Playerctl({"shuffle", "Off"});
         },
         [](const StatusRecord& r) { return r.shuffle == 0; }},
        {"MPRIS seek",
         [&] {
             return Playerctl({"position", "80"});
         },
         [](const StatusRecord& r) { return r.position >= 80 && r.position < 90; }},
        {"MPRIS Next", [&] { return Playerctl({"next"}); },
         [](const StatusRecord& r) { return r.playlistIndex == 1 && r.title == "Kurze Spur"; }},
        // Nobody acts: the 4 s track runs out and the next one starts.
        {"track ends by itself", [] { return true; },
         [](const StatusRecord& r) {
             return r.playlistIndex == 2 && r.playState == PLAYSTATE_PLAYING;
         },
         4s + AT_ONCE},
    };
    for (const Source& source : sources) {
        ASSERT_TRUE(source.change()) << source.name;
        EXPECT_TRUE(client_.ReadStatusUntil(source.shows, source.within)) << source.name;
    }
}

TEST_F(ChangeSourcesEndToEnd, ZorvactlWatchPrintsAChangeMadeElsewhereAsItArrives) {
    client_.Close();  // the plug-in serves one client at a time
    ChildProcess watch(
        test::BinDir() + "/zorvactl",
        {"watch", "--json", "--host", "127.0.0.1", "--port", std::to_string(player_.Port()),
         "--registry", player_.Env().HandheldRegistry()});
    ASSERT_TRUE(WaitUntil([&] {
        return watch.Stdout().find("\"playState\":1") != std::string::npos;
    })) << watch.Stdout()
        << watch.Stderr();
    ASSERT_TRUE(Playerctl({"pause"}));
    EXPECT_TRUE(WaitUntil(
        [&] { return watch.Stdout().find("\"playState\":3") != std::string::npos; }, AT_ONCE))
        << watch.Stdout();
}

}  // namespace
}  // namespace zorva
