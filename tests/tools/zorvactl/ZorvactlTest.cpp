/*
 * Runs RunZorvactl in-process against FakeServer, a scripted plug-in, and checks what each command
 * sends, what it prints to out and err, and which exit status it returns. Each TEST_F calls Start,
 * which launches the run on another thread. The main thread then plays the plug-in's side, usually
 * Accept, Hello and reading the command, and Finish collects the Outcome. Settings written with
 * CSettingsKey during a test are what later runs read. One test drives the built binary as a child
 * process.
 */
#include <signal.h>

#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "common/CSettingsKey.h"
#include "tests/client/core/ConnectionFixture.h"
#include "tools/zorvactl/CtlCommands.h"
#include "tools/zorvactl/CtlWakeup.h"

namespace zorva::test {
namespace {

// What one run leaves: the value RunZorvactl returned and the text written to its two streams.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// zorvactl in-process on its own thread, pointed at a scripted plug-in that
// the test plays on the main thread.
class ZorvactlTest : public ::testing::Test {
protected:
    void Start(std::vector<std::string> arguments, bool withServer = true,
               CtlInterrupt* interrupt = nullptr) {
        // The fake server's host and port go after the caller's arguments, which works because
        // options may follow the command. Tests that name their own target pass withServer false.
        if (withServer) {
            arguments.insert(arguments.end(),
                             {"--host", "127.0.0.1", "--port", std::to_string(server.Port())});
        }
        // arguments is captured by value, so the thread owns its copy. The test must keep
        // interrupt alive until Finish.
        run = std::async(std::launch::async, [arguments, interrupt] {
            std::ostringstream out, err;
            Outcome outcome;
            outcome.status = RunZorvactl(arguments, out, err, interrupt);
            outcome.out = out.str();
            outcome.err = err.str();
            return outcome;
        });
    }

    // Accepts, greets, and expects the 6 bytes of the command that follows.
    void GreetAndExpect(const Bytes& command) {
        ASSERT_TRUE(server.Accept());
        server.Write(Hello(0x5012));
        EXPECT_EQ(server.Read(6), command);
    }

    Outcome Finish() {
        // The 20 s limit keeps a hung run from hanging the test. Closing the client connection
        // lets the tool see the end so that get() can return.
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "zorvactl did not finish";
            server.CloseClient();
        }
        return run.get();
    }

    IsolatedEnvironment environment;
    FakeServer server;
    std::future<Outcome> run;
};

// The six bytes that status and watch send after the greeting to provoke a status record.
const Bytes PROBE = {0, 0, 0, 0, 0, 0};

TEST_F(ZorvactlTest, StatusJsonComesFromARecordThatTheProbeProvoked) {
    Start({"status", "--json"});
    GreetAndExpect(PROBE);
    server.Write(StatusPacket(SampleStatusRecord()));
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
    EXPECT_EQ(outcome.out,
              "{\"sampleRate\":44,\"bitrate\":192,\"channels\":2,\"trackLength\":245,"
              "\"position\":61,\"playlistLength\":12,\"playlistIndex\":3,\"playState\":1,"
              "\"shuffle\":1,\"repeat\":0,\"volume\":180,\"title\":\"Caf\xc3\xa9 del Mar\","
              "\"artist\":\"Energy 52\",\"fileName\":\"C:\\\\Musik\\\\caf\xc3\xa9.mp3\"}\n");
    // After printing, status closes its connection.
    EXPECT_TRUE(server.ClientClosed());
}

TEST_F(ZorvactlTest, CommandsSendTheirPackets) {
    const struct {
        std::vector<std::string> arguments;
        Bytes packet;
    } cases[] = {
        {{"play"}, {0xF0, 0x40, 0, 0, 0, 0}},
        {{"prev"}, {0xF4, 0x40, 0, 0, 0, 0}},
        {{"shuffle"}, {0xF7, 0x40, 0, 0, 0, 0}},
        {{"volume", "255"}, {0xF5, 0x40, 0xFF, 0, 0, 0}},
        {{"mute"}, {0xF5, 0x40, 0, 0, 0, 0}},
        {{"seek", "61"}, {0xF8, 0x40, 0x48, 0xEE, 0, 0}},  // milliseconds
        {{"jump", "3"}, {0xFF, 0x60, 3, 0, 0, 0}},
    };
    // Each command is a fresh run, and the server reads exactly the six bytes shown. For seek, 61
    // seconds goes out as 61000 ms, which is 0xEE48, low byte first. mute sends the same packet as
    // volume 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Start(c.arguments);
        GreetAndExpect(c.packet);
        const Outcome outcome = Finish();
        EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
        // Control commands print nothing on success.
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(ZorvactlTest, PlaylistAndFindListIndexAndTitle) {
    // The plug-in's answer: a begin header, four entries including an empty one, and an end
    // header.
    const Bytes stream = Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("Rock Me"), Entry("Jazz"),
                                 Entry("Hard rock live"), Entry(""), Header(PKT_PLAYLIST_END, 0)});
    const Bytes request = {0xF0, 0x60, 0, 0, 0, 0};

    Start({"playlist"});
    GreetAndExpect(request);
    server.Write(stream);
    Outcome outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
    // Each entry prints as its index, a tab and its text. The empty entry still gets a line.
    EXPECT_EQ(outcome.out, "0\tRock Me\n1\tJazz\n2\tHard rock live\n3\t\n");

    Start({"find", "ROCK"});
    GreetAndExpect(request);
    server.Write(stream);
    outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
    // find keeps each match's index in the full list, here 0 and 2, and matches case-blind.
    EXPECT_EQ(outcome.out, "0\tRock Me\n2\tHard rock live\n");
}

// A player that dies mid-stream: what arrived is not the playlist, so
// nothing is printed as if it were, and the exit status says so.
TEST_F(ZorvactlTest, PlaylistCutOffPrintsNothingAndFails) {
    const Bytes request = {0xF0, 0x60, 0, 0, 0, 0};
    const struct {
        const char* name;
        Bytes sent;
        const char* message;
    } cases[] = {
        {"between entries",
         Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("Rock Me"), Entry("Jazz")}),
         "zorvactl: die Wiedergabeliste brach nach 2 Einträgen ab"},
        {"inside an entry",
         Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("Rock Me"), Header(PKT_PLAYLIST_ENTRY, 10),
                 Bytes{'J', 'a'}}),
         "zorvactl: die Wiedergabeliste brach nach 1 Eintrag ab"},
        {"inside a header", Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("Rock Me"), Bytes{0xF2}}),
         "zorvactl: die Wiedergabeliste brach nach 1 Eintrag ab"},
    };
    // The count in the message covers only whole entries, so a cut-off entry or header is not
    // counted. The noun is singular for one entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"playlist"});
        GreetAndExpect(request);
        server.Write(c.sent);
        // Closing right after the partial stream stands for the player dying.
        server.CloseClient();
        const Outcome outcome = Finish();
        // A cut stream is treated like a lost connection.
        EXPECT_EQ(outcome.status, CTL_EXIT_NO_CONNECTION);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST_F(ZorvactlTest, RefusalNoConnectionAndSilenceHaveTheirOwnExitStatus) {
    Start({"status"});
    ASSERT_TRUE(server.Accept());
    // The plug-in's refusal comes in place of a greeting.
    server.Write(Header(PKT_REFUSED, REFUSED_MARKER));
    server.CloseClient();
    Outcome outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_REFUSED);
    EXPECT_NE(outcome.err.find(MSG_REFUSED), std::string::npos) << outcome.err;

    // FreeTcpPort names a port nothing listens on, so the connect fails.
    Start({"play", "--host", "127.0.0.1", "--port", std::to_string(FreeTcpPort())}, false);
    outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_NO_CONNECTION);
    EXPECT_NE(outcome.err.find("Bitte überprüfen Sie Ihre Konfiguration."), std::string::npos)
        << outcome.err;

    // Something that accepts but never greets, as the launcher does.
    Start({"status", "--timeout", "1"});
    // Accepting without sending Hello leaves the tool waiting, and --timeout 1 ends that after a
    // second with its own status.
    ASSERT_TRUE(server.Accept());
    outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_TIMEOUT);
    EXPECT_NE(outcome.err.find("keine Begrüßung des Plug-ins"), std::string::npos) << outcome.err;

    // Greeted, then the plug-in goes away before any record.
    Start({"status"});
    GreetAndExpect(PROBE);
    server.CloseClient();
    outcome = Finish();
    // Losing the plug-in before any record counts as a lost connection, and nothing is printed.
    EXPECT_EQ(outcome.status, CTL_EXIT_NO_CONNECTION);
    EXPECT_EQ(outcome.out, "");
}

TEST_F(ZorvactlTest, HostAndPortComeFromTheHandheldStoreNamedByRegistry) {
    const std::string store = environment.Dir().File("other-handheld.db");
    {
        // While ZORVA_REGISTRY names the other store, these writes go there instead of into the
        // environment's own store.
        ScopedEnv other("ZORVA_REGISTRY", store);
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        key.WriteString(u"RemoteHost", u"127.0.0.1");
        key.WriteDword(u"RemotePort", server.Port());
    }
    // No host or port is passed, so reaching the server at all shows that --registry made the run
    // read the other store.
    Start({"stop", "--registry", store}, false);
    GreetAndExpect({0xF2, 0x40, 0, 0, 0, 0});
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
}

TEST_F(ZorvactlTest, WatchPrintsEachChangeOnceUntilTheConnectionEnds) {
    StatusRecord first = SampleStatusRecord();
    StatusRecord second = SampleStatusRecord();
    second.position = 62;
    Start({"watch"});
    GreetAndExpect(PROBE);
    // first arrives twice, and the duplicate prints no line. The position change from 61 to 62
    // prints the second line.
    server.Write(Concat({StatusPacket(first), StatusPacket(first), StatusPacket(second)}));
    server.CloseClient();
    const Outcome outcome = Finish();
    EXPECT_EQ(outcome.out,
              "[playing] #3/12 1:01/4:05 Energy 52 - Caf\xc3\xa9 del Mar\n"
              "[playing] #3/12 1:02/4:05 Energy 52 - Caf\xc3\xa9 del Mar\n");
    // Watch ends only when the connection does, so its status is no connection.
    EXPECT_EQ(outcome.status, CTL_EXIT_NO_CONNECTION);
}

// Watch sleeps between records; an interrupt must wake it while the plug-in
// stays connected and quiet.
TEST_F(ZorvactlTest, WatchEndsOnAnInterruptWhileThePlugInIsQuiet) {
    CtlInterrupt interrupt;
    Start({"watch"}, true, &interrupt);
    GreetAndExpect(PROBE);
    server.Write(StatusPacket(SampleStatusRecord()));
    // Request comes after the record, while the plug-in stays connected, so only the interrupt can
    // end the run.
    interrupt.Request();
    const Outcome outcome = Finish();
    // An interrupted watch exits OK and closes its connection.
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
    EXPECT_TRUE(server.ClientClosed());
}

TEST(CtlWakeup, ANotifyWakesOneWaitAndManyNotifiesCountAsOne) {
    CtlWakeup wakeup;
    // A zero timeout only polls: nothing was notified, so Wait fails at once.
    EXPECT_FALSE(wakeup.Wait(std::chrono::milliseconds(0)));
    wakeup.Notify();
    wakeup.Notify();
    // Two notifies before a wait are used up by one Wait, and the next Wait finds nothing.
    EXPECT_TRUE(wakeup.Wait(std::chrono::milliseconds(0)));
    EXPECT_FALSE(wakeup.Wait(std::chrono::milliseconds(0)));

    std::thread notifier([&] { wakeup.Notify(); });
    // std::nullopt waits without limit, here until the notifier thread runs.
    EXPECT_TRUE(wakeup.Wait(std::nullopt));
    notifier.join();
}

TEST_F(ZorvactlTest, UsageErrorsNeedNoPlugIn) {
    // Each case fails before any connection: no command, volume above 255, missing, negative or
    // non-numeric operands, an extra operand to play, find without a search, an unknown command,
    // and status with no host given or stored.
    const std::vector<std::vector<std::string>> cases = {
        {},       {"volume", "256"}, {"volume"}, {"jump", "-1"}, {"seek", "abc"}, {"play", "now"},
        {"find"}, {"dance"},         {"status"},  // no host anywhere
    };
    for (const auto& arguments : cases) {
        Start(arguments, false);
        const Outcome outcome = Finish();
        EXPECT_EQ(outcome.status, CTL_EXIT_USAGE) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_NE(outcome.err.find("zorvactl: "), std::string::npos);
    }
}

TEST_F(ZorvactlTest, WakeSendsToTheGivenDestinationOrSaysItIsNotConfigured) {
    UdpReceiver udp;
    const std::string to = "127.0.0.1:" + std::to_string(udp.Destination().port);
    Start({"wake", "--to", to}, false);
    Outcome outcome = Finish();
    // Without a stored MAC address, a destination alone is not enough.
    EXPECT_EQ(outcome.status, CTL_EXIT_NOT_CONFIGURED);
    EXPECT_NE(outcome.err.find(MSG_WOL_NOT_CONFIGURED), std::string::npos);

    {
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        // Mixed-case hex digits are accepted.
        key.WriteString(u"RemoteMAC", u"00:F0:C3:22:f3:d1");
    }
    Start({"wake", "--to", to}, false);
    outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;
    const auto datagram = udp.Receive();
    ASSERT_TRUE(datagram);
    // A Wake-on-LAN magic packet is six 0xFF bytes followed by the MAC 16 times, 6 + 16 * 6 = 102
    // bytes, so its last byte is the MAC's last, 0xD1.
    EXPECT_EQ(datagram->size(), 102u);
    EXPECT_EQ((*datagram)[101], 0xD1);
}

TEST_F(ZorvactlTest, StartPlayerSendsTheLauncherRequest) {
    Start({"start-player"});
    ASSERT_TRUE(server.Accept());
    // The launcher request is four bytes and goes out without waiting for a greeting, and none is
    // sent here.
    EXPECT_EQ(server.Read(4), (Bytes{0x00, 0x70, 0x00, 0x00}));
    Outcome outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_OK) << outcome.err;

    Start({"start-player", "--host", "127.0.0.1", "--port", std::to_string(FreeTcpPort())}, false);
    outcome = Finish();
    EXPECT_EQ(outcome.status, CTL_EXIT_NO_CONNECTION);
}

// The program itself: help, version, and watch ending on an interrupt.
TEST(ZorvactlProgram, HelpVersionAndInterruptedWatch) {
    IsolatedEnvironment environment;
    const std::string program = BinDir() + "/zorvactl";
    {
        ChildProcess help(program, {"--help"});
        EXPECT_EQ(help.Wait(std::chrono::seconds(10)), 0);
        EXPECT_NE(help.Stdout().find("Aufruf: zorvactl"), std::string::npos);
        ChildProcess version(program, {"--version"});
        EXPECT_EQ(version.Wait(std::chrono::seconds(10)), 0);
        EXPECT_EQ(version.Stdout(), std::string("zorvactl ") + ZORVA_VERSION + "\n");
    }

    FakeServer server;
    ChildProcess watch(program,
                       {"watch", "--host", "127.0.0.1", "--port", std::to_string(server.Port())});
    ASSERT_TRUE(server.Accept());
    server.Write(Hello(0x5012));
    EXPECT_EQ(server.Read(6), PROBE);
    server.Write(StatusPacket(SampleStatusRecord()));
    // Waiting for the first printed line makes the signal arrive during watch, not during startup.
    ASSERT_TRUE(WaitUntil([&] { return watch.Stdout().find('\n') != std::string::npos; }));
    // SIGINT ends watch with exit status 0.
    EXPECT_EQ(watch.Stop(SIGINT, std::chrono::seconds(10)), 0);
    EXPECT_TRUE(server.ClientClosed());
}

}  // namespace
}  // namespace zorva::test
