// The Zorva client as a program, on loopback with temporary stores.

#include <signal.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/CSettingsKey.h"
#include "protocol/MessageCodes.h"
#include "tests/client/ui/ScriptedPlayerServer.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/SampleStatus.h"
#include "tests/support/TcpSockets.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::WaitUntil;

// True when process `pid` holds an established TCP connection to `port`.
bool ConnectedTo(pid_t pid, std::uint16_t port) {
    return !test::SocketsOf(pid, test::TcpState::Established, port).empty();
}

// What `pid`'s connection to `port` has received so far (0 without one).
std::uint64_t ReceivedOn(pid_t pid, std::uint16_t port) {
    const auto sockets = test::SocketsOf(pid, test::TcpState::Established, port);
    return sockets.empty() ? 0 : sockets.front().bytesReceived;
}

class ClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::BinDir() + "/Zorva")) {
            GTEST_FAIL() << "missing, but needed: Zorva in build/bin";
        }
    }

    void Configure(std::uint16_t port, bool autoConnect) {
        test::ScopedEnv store("ZORVA_REGISTRY", env_.HandheldRegistry());
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(u"Software\\Oskavel\\Zorva");
        key.WriteString(u"RemoteHost", u"127.0.0.1");
        key.WriteDword(u"RemotePort", port);
        key.WriteDword(u"AutoConnect", autoConnect ? 1 : 0);
    }

    std::unique_ptr<ChildProcess> StartClient() {
        return std::make_unique<ChildProcess>(
            test::BinDir() + "/Zorva", std::vector<std::string>{},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"},
                                               {"ZORVA_REGISTRY", env_.HandheldRegistry()},
                                               {"ZORVA_PROMPT_LOG", PromptLog()}});
    }

    std::string PromptLog() const { return env_.Dir().File("client-prompts.log"); }
    std::string Prompts() const {
        return fs::exists(PromptLog()) ? test::ReadFile(PromptLog()) : std::string();
    }
    std::string ServerSocket() const { return env_.Dir().Path() + "/runtime/zorva-client"; }

    test::IsolatedEnvironment env_;
};

TEST_F(ClientEndToEnd, HelpAndVersion) {
    ChildProcess version(test::BinDir() + "/Zorva", {"--version"},
                         {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(version.Wait(20s), 0);
    EXPECT_EQ(version.Stdout(), "Zorva " ZORVA_VERSION "\n");
    ChildProcess help(test::BinDir() + "/Zorva", {"--help"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(help.Wait(20s), 0);
    EXPECT_NE(help.Stdout().find("RemoteHost"), std::string::npos);
    ChildProcess wrong(test::BinDir() + "/Zorva", {"--bogus"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(wrong.Wait(20s), 2);
}

TEST_F(ClientEndToEnd, HelpNeedsNoDisplay) {
    test::ScopedEnv platform("QT_QPA_PLATFORM", std::nullopt);
    test::ScopedEnv display("DISPLAY", std::nullopt);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const char* option : {"--help", "--version"}) {
        ChildProcess child(test::BinDir() + "/Zorva", {option});
        EXPECT_EQ(child.Wait(20s), 0) << option << ": " << child.Stderr();
        EXPECT_NE(child.Stdout().find("Zorva"), std::string::npos) << option;
    }
}

TEST_F(ClientEndToEnd, AutoConnectReachesThePlayerAtOnceAndSignalClosesCleanly) {
    test::ScriptedPlayerServer server;
    Configure(server.Port(), true);
    auto client = StartClient();
    ASSERT_TRUE(client->Started());
    ASSERT_TRUE(server.WaitForConnection()) << client->Stderr();
    EXPECT_TRUE(WaitUntil([&] { return ConnectedTo(client->Pid(), server.Port()); }));
    ASSERT_TRUE(server.SendStatus(test::SampleStatusRecord()));

    // SIGTERM closes like the caption's OK: the connection goes, exit 0.
    EXPECT_EQ(client->Stop(SIGTERM, 10s), 0) << client->Stderr();
    EXPECT_TRUE(WaitUntil([&] { return !server.ClientConnected(); }));
    EXPECT_EQ(Prompts(), "");
}

TEST_F(ClientEndToEnd, SecondCopyEndsAtOnceAndTheFirstRunsOn) {
    test::ScriptedPlayerServer server;
    Configure(server.Port(), false);
    auto first = StartClient();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(ServerSocket()); }, 20s)) << first->Stderr();

    auto second = StartClient();
    // Loose bound: the copy itself gives up after at most a second.
    EXPECT_EQ(second->Wait(5s), 0) << second->Stderr();
    EXPECT_TRUE(first->Running());
    EXPECT_EQ(server.ConnectionCount(), 0) << "no copy connected on its own";
    EXPECT_EQ(first->Stop(SIGTERM, 10s), 0);
}

// The single-instance socket comes early in the start; a signal from then
// on waits for the event loop and ends the client cleanly.
TEST_F(ClientEndToEnd, ATerminationSignalWhileStartingEndsTheClientCleanly) {
    test::ScriptedPlayerServer server;
    Configure(server.Port(), false);
    auto client = StartClient();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(ServerSocket()); }, 20s)) << client->Stderr();
    EXPECT_EQ(client->Stop(SIGTERM, 10s), 0) << client->Stderr();
}

// Against the real player host with the plug-in, playing generated music.
TEST_F(ClientEndToEnd, ConnectsToTheRealPlayer) {
    if (!fs::exists(test::BinDir() + "/zorva-player") ||
        !fs::exists(test::BinDir() + "/plugins/gen_Zorva.so")) {
        GTEST_FAIL() << "missing, but needed: zorva-player and plugins/gen_Zorva.so in build/bin";
    }
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(test::WritePluginSettings(port, "127.0.0.1", env_.Registry()));
    const std::string song = env_.Dir().File("song.wav");
    zorva::WavTags tags;
    tags.title = "Eins";
    tags.artist = "Testband";
    ASSERT_TRUE(zorva::WriteTaggedWav(song, tags, {.milliseconds = 30000}));
    ChildProcess player(test::BinDir() + "/zorva-player", {"--headless", song},
                        {{"QT_QPA_PLATFORM", "offscreen"},
                         {"ZORVA_PROMPT_LOG", env_.Dir().File("player-prompts.log")}});
    ASSERT_TRUE(player.Started());

    Configure(port, true);
    // The plug-in listens a moment after the player starts; connect again
    // until it does, as a user would from the menu.
    std::unique_ptr<ChildProcess> client;
    const bool connected = WaitUntil(
        [&] {
            if (client && ConnectedTo(client->Pid(), port)) {
                return true;
            }
            if (client) {
                client->Stop(SIGTERM, 10s);
            }
            std::filesystem::remove(PromptLog());
            client = StartClient();
            return WaitUntil([&] { return ConnectedTo(client->Pid(), port); }, 3s);
        },
        30s);
    ASSERT_TRUE(connected) << player.Stderr() << client->Stderr();
    // Accepted, not refused: a refused peer gets one header and the close,
    // an admitted one the greeting and then status records.
    EXPECT_TRUE(WaitUntil([&] { return ReceivedOn(client->Pid(), port) > HELLO_PACKET_SIZE; }))
        << ReceivedOn(client->Pid(), port);
    EXPECT_TRUE(ConnectedTo(client->Pid(), port));
    EXPECT_EQ(Prompts(), "");
    EXPECT_EQ(client->Stop(SIGTERM, 10s), 0);
    EXPECT_EQ(player.Stop(SIGTERM, 10s), 0) << player.Stderr();
}

}  // namespace
}  // namespace zorva
