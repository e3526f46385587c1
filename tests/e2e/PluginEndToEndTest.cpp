// gen_Zorva as the player loads it: the module's one export, and the server
// inside the real player host on loopback, with generated music, scripted
// message boxes, recorded system power and a temporary store.

#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "common/CSettingsKey.h"
#include "platform/PlayerWindowApi.h"
#include "platform/StartEntry.h"
#include "protocol/StatusRecord.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::Bytes;
using test::ChildProcess;
using test::LoopbackPeer;
using test::WaitUntil;

std::string PluginFile() {
    return test::BinDir() + "/plugins/gen_Zorva.so";
}

std::string PlayerProgram() {
    return test::BinDir() + "/zorva-player";
}

// Lists the module's dynamic symbols with nm, then loads the module and checks the record that its
// single export returns.
TEST(PluginModule, ExportsOnlyTheEntryPointAndItsRecord) {
    if (!fs::exists(PluginFile()))
        GTEST_FAIL() << "missing, but needed: plugins/gen_Zorva.so in build/bin";
    std::string symbols;
    // If nm cannot be started, symbols stays empty and the name comparison below fails.
    if (FILE* nm = ::popen(("nm -D --defined-only '" + PluginFile() + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, nm))
            symbols += line;
        ::pclose(nm);
    }
    std::istringstream lines(symbols);
    std::vector<std::string> names;
    // Each nm line ends with the symbol name after its last space. A line with no space gives npos
    // + 1, which is 0, so the whole line is kept.
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(names, std::vector<std::string>{PLUGIN_ENTRY_POINT}) << symbols;

    // Kept mapped after dlclose: this bare test process has no Qt application,
    // and LeakSanitizer counts what the module's static initialisers left
    // with Qt as lost once the module is gone. Loading and unloading by the
    // real host is covered by the end-to-end tests below.
    void* library = ::dlopen(PluginFile().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto entry = reinterpret_cast<PluginEntryFunction>(::dlsym(library, PLUGIN_ENTRY_POINT));
    ASSERT_NE(entry, nullptr);
    const PluginRecord* record = entry();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->version, 0x10);
    EXPECT_STREQ(record->description, "Zorva Server v1.0");
    EXPECT_NE(record->init, nullptr);
    EXPECT_NE(record->config, nullptr);
    EXPECT_NE(record->quit, nullptr);
    EXPECT_EQ(record->playerWindow, nullptr);
    // A second call must return the same pointer, not a fresh record.
    EXPECT_EQ(entry(), record) << "one record for the library's life";
    ::dlclose(library);
}

class PluginEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing build fails these tests instead of skipping them, unlike the other end-to-end
        // fixtures.
        if (!fs::exists(PlayerProgram()) || !fs::exists(PluginFile()))
            GTEST_FAIL()
                << "missing, but needed: zorva-player and plugins/gen_Zorva.so in build/bin";
        // A new port is drawn for each test; StartPlayer writes it into the plug-in settings and
        // ConnectGreeted connects to it.
        port_ = test::FreeTcpPort();
        // The fifth title carries non-ASCII bytes, so the playlist test can see how the player
        // encodes them on the wire.
        const char* titles[] = {"Eins", "Zwei", "Drei", "Vier", "F\xc3\xbcnf"};
        for (int i = 0; i < 5; ++i) {
            const std::string file = env_.Dir().File("music/" + std::to_string(i) + ".wav");
            fs::create_directories(fs::path(file).parent_path());
            zorva::WavTags tags;
            tags.title = titles[i];
            tags.artist = "Testband";
            ASSERT_TRUE(zorva::WriteTaggedWav(file, tags, {.milliseconds = 60000}));
        }
    }

    void TearDown() override {
        // Tests that already stopped or closed the player skip this step; a player that is still
        // running must end on SIGTERM with status 0.
        if (player_ && player_->Running()) {
            EXPECT_EQ(player_->Stop(SIGTERM, 10s), 0) << player_->Stderr();
        }
    }

    // Opens the key at path, by default the one whose ReWinamp value the restart test reads.
    static CSettingsKey Key(const char* path = "Software\\Oskavel\\Zorva") {
        CSettingsKey key;
        key.SetKeyPath(path);
        return key;
    }

    // The player with the plug-in in TCP/IP mode on a free port, as
    //   zorva-player --headless DIR
    void StartPlayer(const std::string& remoteHost = "127.0.0.1") {
        ASSERT_TRUE(test::WritePluginSettings(port_, remoteHost));
        // Message boxes and system power requests are written to logs in the test directory, where
        // the restart test reads the power log.
        player_ = std::make_unique<ChildProcess>(
            PlayerProgram(), std::vector<std::string>{"--headless", env_.Dir().File("music")},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"},
                                               {"ZORVA_PROMPT_LOG", env_.Dir().File("prompts.log")},
                                               {"ZORVA_SYSTEM_POWER", "record"},
                                               {"ZORVA_SYSTEM_POWER_LOG", PowerLog()}});
        // Started only means the process launched; the server may not be listening yet, so clients
        // connect through a retry loop.
        ASSERT_TRUE(player_->Started());
    }

    std::string PowerLog() const { return env_.Dir().File("power.log"); }

    // Connects (the server may still be starting) and takes the greeting.
    void ConnectGreeted(LoopbackPeer& client) {
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Each attempt waits up to 200 ms for the port and 3 s for the greeting, and
                // attempts repeat until 20 s have passed.
                if (!client.ConnectWhenListening(port_, 200ms))
                    return false;
                const auto hello = client.Read(HELLO_PACKET_SIZE, 3s);
                // Only the first two bytes of the greeting are checked here; the hello test checks
                // the full header.
                return hello && (*hello)[0] == 0x00 && (*hello)[1] == 0x0B;
            },
            20s))
            << player_->Stderr();
    }

    test::IsolatedEnvironment env_;
    std::uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> player_;
};

TEST_F(PluginEndToEnd, HeadlessPlayerServesTheAllowedHostWithHelloAndStatus) {
    StartPlayer();
    LoopbackPeer client;
    ASSERT_TRUE(WaitUntil([&] { return client.ConnectWhenListening(port_, 200ms); }, 20s));
    const auto hello = client.Read(HELLO_PACKET_SIZE);
    ASSERT_TRUE(hello);
    EXPECT_EQ(Bytes(hello->begin(), hello->begin() + 4), (Bytes{0x00, 0x0B, 0x04, 0x00}));
    // Bytes 4 to 7 are ORed together, so the check passes if any one of them is nonzero.
    EXPECT_NE((*hello)[4] | (*hello)[5] | (*hello)[6] | (*hello)[7], 0) << "no player version";

    // Accepts the first status record of any kind, waiting up to 15 s for it.
    const auto record = client.ReadStatusUntil([](const StatusRecord&) { return true; }, 15s);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->playlistLength, 5);
    EXPECT_EQ(record->artist, "Testband");
    EXPECT_EQ(record->sampleRate, 8);
    EXPECT_EQ(record->channels, 1);
    // A file of 60000 ms shows as 60 here, so trackLength is in whole seconds.
    EXPECT_EQ(record->trackLength, 60);
    EXPECT_EQ(fs::path(record->fileName).parent_path(), fs::path(env_.Dir().File("music")));
}

TEST_F(PluginEndToEnd, AHostThatIsNotAllowedGetsTheRefusalAndIsClosed) {
    // The only admitted host is one the loopback client does not connect from, so the server
    // refuses the connection.
    StartPlayer("10.9.9.9");
    LoopbackPeer client;
    ASSERT_TRUE(WaitUntil([&] { return client.ConnectWhenListening(port_, 200ms); }, 20s));
    EXPECT_EQ(client.Read(4), (Bytes{0xAD, 0x0B, 0x55, 0x0A}));
    EXPECT_TRUE(client.WaitClosed(5s));
}

TEST_F(PluginEndToEnd, EveryTransportCommandShowsInTheNextStatus) {
    StartPlayer();
    LoopbackPeer client;
    ConnectGreeted(client);
    // Holds the record that satisfied the previous step, so the toggle steps can compare against
    // it. It is default-constructed before the first step, which does not look at it.
    StatusRecord last;
    struct Step {
        const char* what;
        std::uint16_t code;
        std::uint32_t argument;
        std::function<bool(const StatusRecord& now, const StatusRecord& before)> shows;
    };
    // Order matters: next and previous expect 3 and 2 because play entry 2 ran first. Seeking
    // expects position 30 because the argument 30000 is in milliseconds and the position is in
    // seconds. A volume of 300 is expected back as 255.
    const Step steps[] = {
        {"play entry 2", CMD_PLAY_ENTRY, 2,
         [](auto& now, auto&) { return now.playlistIndex == 2 && now.playState == 1; }},
        {"pause", CMD_PAUSE, 0, [](auto& now, auto&) { return now.playState == 3; }},
        {"seek to 30 s", CMD_SEEK, 30000, [](auto& now, auto&) { return now.position == 30; }},
        {"play", CMD_PLAY, 0, [](auto& now, auto&) { return now.playState == 1; }},
        {"next", CMD_NEXT, 0, [](auto& now, auto&) { return now.playlistIndex == 3; }},
        {"previous", CMD_PREVIOUS, 0, [](auto& now, auto&) { return now.playlistIndex == 2; }},
        {"stop", CMD_STOP, 0, [](auto& now, auto&) { return now.playState == 0; }},
        {"volume 100", CMD_SET_VOLUME, 100, [](auto& now, auto&) { return now.volume == 100; }},
        {"volume 300", CMD_SET_VOLUME, 300, [](auto& now, auto&) { return now.volume == 255; }},
        {"mute", CMD_SET_VOLUME, 0, [](auto& now, auto&) { return now.volume == 0; }},
        {"shuffle", CMD_TOGGLE_SHUFFLE, 0,
         [](auto& now, auto& before) { return (now.shuffle != 0) != (before.shuffle != 0); }},
        {"repeat", CMD_TOGGLE_REPEAT, 0,
         [](auto& now, auto& before) { return (now.repeat != 0) != (before.repeat != 0); }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(client.SendCommand(step.code, step.argument)) << step.what;
        const StatusRecord before = last;
        // Records that arrive before the command takes effect are skipped; the step fails only if
        // none matches within 5 s.
        const auto record = client.ReadStatusUntil(
            [&](const StatusRecord& now) { return step.shows(now, before); }, 5s);
        ASSERT_TRUE(record) << step.what;
        last = *record;
        // Entry 2 is the third file, 2.wav, whose title was written as Drei.
        if (step.code == CMD_PLAY_ENTRY) {
            EXPECT_EQ(record->title, "Drei");
            EXPECT_EQ(record->artist, "Testband");
            EXPECT_EQ(fs::path(record->fileName).filename(), "2.wav");
        }
    }
}

TEST_F(PluginEndToEnd, PlaylistStreamCarriesEveryTitleInOrder) {
    StartPlayer();
    LoopbackPeer client;
    ConnectGreeted(client);
    ASSERT_TRUE(client.SendCommand(CMD_GET_PLAYLIST));
    ASSERT_TRUE(client.ReadUntil(PKT_PLAYLIST_BEGIN));
    std::vector<std::string> titles;
    for (;;) {
        const auto packet = client.ReadPacket();
        ASSERT_TRUE(packet);
        // The first packet that is not an entry must be the end marker with an empty payload; any
        // other packet is reported as one inside the stream.
        if (packet->header.code != PKT_PLAYLIST_ENTRY) {
            EXPECT_EQ(packet->header.code, PKT_PLAYLIST_END) << "a packet inside the stream";
            EXPECT_EQ(packet->header.length, 0);
            break;
        }
        // The payload bytes are kept as they are, with no decoding, so the comparison below is on
        // the raw encoding.
        titles.emplace_back(packet->payload.begin(), packet->payload.end());
    }
    // As the player's list shows them, in windows-1252.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Testband - Eins", "Testband - Zwei", "Testband - Drei",
                                        "Testband - Vier", "Testband - F\xFCnf"}));
    EXPECT_TRUE(client.ReadStatusUntil([](auto&) { return true; }, 2s))
        << "the stream's command makes a status due";
}

TEST_F(PluginEndToEnd, AGreetingDoesNotMakeAStatusDueButACommandDoes) {
    StartPlayer();
    LoopbackPeer first;
    ConnectGreeted(first);
    // Letting the first client receive a status first means any status that was due from the start
    // has already been sent, so silence toward the second client reflects only its greeting.
    ASSERT_TRUE(first.ReadStatusUntil([](auto&) { return true; }, 15s));
    first.Close();

    LoopbackPeer second;
    ConnectGreeted(second);
    EXPECT_TRUE(second.NothingWithin(2000ms)) << "a status followed the greeting at once";
    ASSERT_TRUE(second.SendCommand(CMD_STOP));
    EXPECT_TRUE(second.ReadStatusUntil([](auto&) { return true; }, 2s));
}

TEST_F(PluginEndToEnd, RestartPcWithPlayerLeavesAStartEntryThatTheNextStartRemoves) {
    StartPlayer();
    LoopbackPeer client;
    ConnectGreeted(client);
    ASSERT_TRUE(client.SendCommand(CMD_RESTART_PC, 1));
    // Waits until the recorded power request has been written to the log.
    ASSERT_TRUE(WaitUntil([&] { return !test::ReadFile(PowerLog()).empty(); }));

    const std::string line = test::ReadFile(PowerLog());
    // The message ends with the client's own local port, so it names the connection that sent the
    // command.
    const std::string tail = ":" + std::to_string(client.LocalPort()) +
                             " hat den Befehl zum Neu starten des PCs gegeben.\n";
    // rfind with position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(line.rfind("reboot\t10\tDer Winamp-Zorva Client ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // The start entry holds the player's path with symlinks resolved.
    EXPECT_EQ(Key(RUN_KEY_PATH).ReadString(PLAYER_RUN_VALUE, ""),
              fs::canonical(PlayerProgram()).string());
    EXPECT_EQ(Key().ReadDword("ReWinamp", 0), 1u);
    EXPECT_TRUE(fs::exists(StartEntryDesktopFile(PLAYER_RUN_VALUE)));

    // The player starts again (as the start entry would make it) and cleans up.
    ASSERT_EQ(player_->Stop(SIGTERM, 10s), 0) << player_->Stderr();
    // Writes the settings again with the same port and replaces player_, because the first process
    // has exited.
    StartPlayer();
    LoopbackPeer again;
    ConnectGreeted(again);
    // Cleaned up right after the server threads start.
    EXPECT_TRUE(WaitUntil([&] { return Key().ReadDword("ReWinamp", 99) == 0; }));
    EXPECT_TRUE(WaitUntil([&] {
        return Key(RUN_KEY_PATH).ReadString(PLAYER_RUN_VALUE, "<none>") == "<none>" &&
               !fs::exists(StartEntryDesktopFile(PLAYER_RUN_VALUE));
    }));
}

TEST_F(PluginEndToEnd, RestartPlayerComesBackAndServesAgain) {
    StartPlayer();
    LoopbackPeer client;
    ConnectGreeted(client);
    ASSERT_TRUE(client.SendCommand(CMD_RESTART_PLAYER));
    // The old server's connection closing shows that the restart took effect before the reconnect
    // is tried.
    EXPECT_TRUE(client.WaitClosed(10s)) << "the old player's connection stayed";
    LoopbackPeer again;
    ConnectGreeted(again);
    EXPECT_TRUE(player_->Running());
}

TEST_F(PluginEndToEnd, ClosePlayerEndsTheHostWhileAClientIsConnected) {
    StartPlayer();
    LoopbackPeer client;
    ConnectGreeted(client);
    ASSERT_TRUE(client.SendCommand(CMD_CLOSE_PLAYER));
    // The host must end on its own within 10 s with exit status 0, without a signal from the test.
    EXPECT_EQ(player_->Wait(10s), 0) << player_->Stderr();
    EXPECT_TRUE(client.WaitClosed(5s));
}

}  // namespace
}  // namespace zorva
