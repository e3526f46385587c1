// The player as desktop remotes see it: org.mpris.MediaPlayer2.zorva on a
// private session bus, read and driven by playerctl, with gen_Zorva's status
// records showing every change to the handheld.

#include <signal.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/e2e/PlayerWithPlugin.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::LoopbackPeer;
using test::WaitUntil;

// Both fixtures pick these by index: 0 runs the private bus, 1 is playerctl and 2 is dbus-monitor,
// and SetUp skips the test when any of the three is absent.
const char* const TOOLS[] = {"/usr/bin/dbus-daemon", "/usr/bin/playerctl", "/usr/bin/dbus-monitor"};

// When there is no newline, find gives npos, and substr then takes the whole text.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class MprisEndToEnd : public testing::Test {
protected:
    // The order matters here. The bus must exist first, because the player receives its address
    // through its environment. The three files must be written before the player starts on their
    // folder. SetUp returns only after playerctl reports Playing, so each test begins with the
    // first track playing.
    void SetUp() override {
        for (const char* tool : TOOLS) {
            if (!fs::exists(tool))
                GTEST_SKIP() << "needs " << tool << " (scripts/install-deps)";
        }
        if (!test::PlayerWithPlugin::Available())
            GTEST_SKIP() << "needs zorva-player and plugins/gen_Zorva.so in build/bin";
        bus_ = std::make_unique<ChildProcess>(
            TOOLS[0], std::vector<std::string>{"--session", "--nofork", "--print-address=1"});
        // With --print-address=1 the daemon writes its address to stdout. Waiting for the newline
        // ensures the whole address has arrived before FirstLine reads it.
        ASSERT_TRUE(WaitUntil([&] { return bus_->Stdout().find('\n') != std::string::npos; }))
            << bus_->Stderr();
        address_ = FirstLine(bus_->Stdout());
        ASSERT_EQ(address_.rfind("unix:", 0), 0u) << address_;

        const struct {
            const char* title;
            const char* artist;
        } tracks[] = {{"Erste Spur", "Die Ärzte"}, {"Zweite Spur", "Kühn"}, {"Dritte", "Kühn"}};
        fs::create_directories(music_);
        for (int i = 0; i < 3; ++i) {
            zorva::WavTags tags{tracks[i].title, tracks[i].artist, "Live in Köln",
                                zorva::WavTagKind::Id3v2};
            // Each file lasts 60'000 ms. The first test expects this as an mpris:length of
            // 60000000, since MPRIS counts microseconds.
            ASSERT_TRUE(zorva::WriteTaggedWav(music_ + "/" + std::to_string(i) + ".wav", tags,
                                              {60'000, 8000, 1, 440}));
        }
        player_.Start(music_, {{"DBUS_SESSION_BUS_ADDRESS", address_}});
        ASSERT_TRUE(WaitUntil([&] { return Playerctl({"status"}) == "Playing"; }, 20s))
            << player_.Process().Stderr();
    }

    // A player that does not end with status 0 fails the test that just ran.
    void TearDown() override { EXPECT_EQ(player_.Stop(), 0); }

    // playerctl's first line of output for the player, or "<failed>".
    std::string Playerctl(const std::vector<std::string>& arguments) {
        std::vector<std::string> line{"--player=zorva"};
        for (const auto& argument : arguments)
            line.push_back(argument);
        ChildProcess run(TOOLS[1], line, {{"DBUS_SESSION_BUS_ADDRESS", address_}});
        // Wait gives an optional, and an empty one (a timeout) also compares unequal to 0, so it
        // too yields "<failed>".
        const auto status = run.Wait(10s);
        if (status != 0)
            return "<failed>";
        return FirstLine(run.Stdout());
    }

    // dbus-monitor on the private bus with these match rules, once it
    // monitors: it gives up its own name then, and a change made before
    // would go unseen. nullptr when it does not get there.
    std::unique_ptr<ChildProcess> Monitor(std::vector<std::string> rules) {
        // The address goes in front of the match rules, so the monitor watches the private bus and
        // not any other session bus.
        rules.insert(rules.begin(), {"--address", address_});
        auto monitor = std::make_unique<ChildProcess>(TOOLS[2], rules);
        if (!WaitUntil(
                [&] { return monitor->Stdout().find("member=NameLost") != std::string::npos; }))
            return nullptr;
        return monitor;
    }

    test::PlayerWithPlugin player_;
    // This works only because members are initialised in declaration order, and player_ comes
    // before music_.
    const std::string music_ = player_.Env().Dir().File("music");
    std::unique_ptr<ChildProcess> bus_;
    std::string address_;
};

TEST_F(MprisEndToEnd, PlayerctlReadsTheMetadataAndDrivesWhatTheHandheldSees) {
    // The expected length is 60000 ms times 1000, giving 60000000 µs.
    EXPECT_EQ(
        Playerctl({"metadata", "--format", "{{title}}|{{artist}}|{{album}}|{{mpris:length}}"}),
        "Erste Spur|Die Ärzte|Live in Köln|60000000");

    const auto watching =
        Monitor({"type='signal',interface='org.freedesktop.DBus.Properties',"
                 "member='PropertiesChanged'"});
    ASSERT_TRUE(watching);
    ChildProcess& monitor = *watching;
    LoopbackPeer client;
    ASSERT_TRUE(player_.ConnectGreeted(client)) << player_.Process().Stderr();

    struct Step {
        std::vector<std::string> command;
        std::function<bool(const StatusRecord&)> shows;
        std::string announced;  // what PropertiesChanged carries
    };
    // A change made over the bus is no plug-in command; the player tells
    // the plug-in of it, which sends the record that shows it.
    const Step steps[] = {
        {{"pause"}, [](const StatusRecord& r) { return r.playState == 3; }, "Paused"},
        {{"next"},
         [](const StatusRecord& r) {
             // The playlist index is zero-based, so index 1 is the second of the three files.
             return r.playState == 1 && r.playlistIndex == 1 && r.title == "Zweite Spur";
         },
         "Zweite Spur"},
        {{"volume", "0.5"}, [](const StatusRecord& r) { return r.volume == 128; }, "0.50"},
        {{"position", "42"},
         [](const StatusRecord& r) { return r.position >= 42 && r.position < 55; },
         ""},
        {{"stop"}, [](const StatusRecord& r) { return r.playState == 0; }, "Stopped"},
    };
    // Each step must pass three checks in turn: playerctl succeeds, a status record with the
    // change reaches the handheld, and the bus announces it. A step with an empty announced
    // string, such as position, skips the monitor check.
    for (const Step& step : steps) {
        ASSERT_NE(Playerctl(step.command), "<failed>") << step.command[0];
        EXPECT_TRUE(client.ReadStatusUntil(step.shows)) << step.command[0];
        if (!step.announced.empty()) {
            EXPECT_TRUE(WaitUntil([&] {
                return monitor.Stdout().find(step.announced) != std::string::npos;
            })) << step.command[0]
                << "\n"
                << monitor.Stdout();
        }
    }
    ASSERT_NE(Playerctl({"shuffle", "On"}), "<failed>");
    ASSERT_NE(Playerctl({"loop", "Playlist"}), "<failed>");
    // Only the Shuffle announcement is awaited; the loop mode is then read back directly.
    EXPECT_TRUE(WaitUntil([&] { return monitor.Stdout().find("Shuffle") != std::string::npos; }));
    EXPECT_EQ(Playerctl({"shuffle"}), "On");
    // Stop was the last step, so the status is Stopped while the title stays that of the second
    // track.
    EXPECT_EQ(Playerctl({"status"}), "Stopped");
    EXPECT_EQ(Playerctl({"metadata", "title"}), "Zweite Spur");
    // The volume 0.5 became 128 on the records' 0–255 scale, because 127.5 rounds up. 128/255
    // reads back as 0.501961.
    EXPECT_EQ(Playerctl({"volume"}), "0.501961");
    EXPECT_EQ(Playerctl({"loop"}), "Playlist");
}

TEST_F(MprisEndToEnd, ChangesMadeByTheHandheldReachTheBusAsTheyHappen) {
    const auto watching =
        Monitor({"type='signal',interface='org.freedesktop.DBus.Properties',"
                 "member='PropertiesChanged'",
                 "type='signal',interface='org.mpris.MediaPlayer2.Player',"
                 "member='Seeked'"});
    ASSERT_TRUE(watching);
    ChildProcess& monitor = *watching;
    LoopbackPeer client;
    ASSERT_TRUE(player_.ConnectGreeted(client)) << player_.Process().Stderr();

    struct Step {
        std::uint16_t code;
        std::uint32_t argument;
        std::string announced;  // in PropertiesChanged or Seeked
    };
    // 51 on the 0–255 scale is 51/255 = 0.2 on the bus. The seek target of 33'000 ms becomes
    // 33000000 µs in Seeked.
    const Step steps[] = {
        {CMD_PAUSE, 0, "Paused"},           {CMD_SET_VOLUME, 51, "double 0.2"},
        {CMD_TOGGLE_REPEAT, 0, "Playlist"}, {CMD_SEEK, 33'000, "member=Seeked"},
        {CMD_NEXT, 0, "Zweite Spur"},
    };
    // The monitor's output only grows, so each search covers everything announced since the
    // monitor started, not just this step.
    for (const Step& step : steps) {
        ASSERT_TRUE(client.SendCommand(step.code, step.argument));
        EXPECT_TRUE(WaitUntil([&] {
            return monitor.Stdout().find(step.announced) != std::string::npos;
        })) << step.announced
            << "\n"
            << monitor.Stdout();
    }
    // Seeked says where the handheld's seek landed, in microseconds.
    EXPECT_NE(monitor.Stdout().find("int64 33000000"), std::string::npos) << monitor.Stdout();
}

// The bus address names a socket path that nothing creates, and the plug-in folder is one the test
// never makes. The player therefore runs with neither a session bus nor the plug-in.
TEST(MprisWithoutBus, ThePlayerRunsOnAndSaysSoOnce) {
    test::IsolatedEnvironment env;
    const std::string music = env.Dir().File("music");
    fs::create_directories(music);
    ASSERT_TRUE(zorva::WriteWav(music + "/a.wav", {5000, 8000, 1, 440}));
    ChildProcess player(test::BinDir() + "/zorva-player",
                        {"--headless", "--plugin-dir", env.Dir().File("none"), music},
                        {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + env.Dir().File("no-bus")},
                         {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(WaitUntil([&] { return player.Stderr().find("D-Bus") != std::string::npos; }))
        << player.Stderr();
    // The appearance of state/zorva is taken as the sign that start-up went on past the failed bus
    // connection.
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(env.Dir().File("state/zorva")); }));
    EXPECT_TRUE(player.Running());
    EXPECT_EQ(player.Stop(SIGTERM, 10s), 0);
    const std::string errors = player.Stderr();
    // The earlier wait proves "D-Bus" is present at least once. Equal first and last positions
    // mean it appears exactly once.
    EXPECT_EQ(errors.find("D-Bus"), errors.rfind("D-Bus")) << errors;
    EXPECT_NE(errors.find("kein D-Bus-Sitzungsbus"), std::string::npos) << errors;
}

}  // namespace
}  // namespace zorva
