// PC shutdown and restart asked for by the client, with the recording
// SystemPower in place of the machine's.

#include <filesystem>

#include "ServerFixture.h"
#include "platform/StartEntry.h"
#include "plugin/ShutdownPc.h"

namespace zorva::test {
namespace {

using namespace std::chrono_literals;

// Host and port are joined with a colon, and the boolean picks the restart wording over the
// shutdown wording. A host name is kept as given, and the top port 65535 is printed in full.
TEST(FormatShutdownNotice, NamesTheClientItsPortAndTheAction) {
    EXPECT_EQ(FormatShutdownNotice("192.168.0.7", 1025, false),
              "Der Winamp-Zorva Client 192.168.0.7:1025 hat den Befehl zum Herunterfahren des "
              "PCs gegeben.");
    EXPECT_EQ(FormatShutdownNotice("MyPocketPC.lan", 65535, true),
              "Der Winamp-Zorva Client MyPocketPC.lan:65535 hat den Befehl zum Neu starten des "
              "PCs gegeben.");
}

// The fixture takes the window, power, lookup, prompter, port and app from ServerFixture. Each
// test starts the app, sends one command through a greeted loopback client and then reads what the
// RecordingSystemPower recorded.
class ShutdownPcTest : public ServerFixture {
protected:
    // Sends the command and then CMD_STOP, and waits until the stop was
    // carried out, so the command before it has been handled too.
    void SendAndSettle(std::uint16_t code, std::uint32_t argument, const Bytes& trailing = {},
                       const std::string& allowedHost = "127.0.0.1") {
        ConfigureTcpIp(allowedHost);
        Start();
        ASSERT_TRUE(ConnectGreeted(client));
        // The stop count is taken before sending, so the wait below needs exactly one more stop
        // than the window already saw. Stops from an earlier row on the same window do not end the
        // wait early.
        const std::size_t stops = window.CountOf(Command(PLAYER_CMD_STOP));
        // The command and its trailing bytes go out in one send, ahead of CMD_STOP. Once that stop
        // reaches the window, the command before it has already been consumed, whether it was
        // carried out or not.
        ASSERT_TRUE(client.Send(Concat({EncodeCommand({code, argument}), trailing})));
        ASSERT_TRUE(client.SendCommand(CMD_STOP));
        ASSERT_TRUE(
            WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_STOP)) == stops + 1; }));
    }
    bool RunEntryWritten() {
        return Key(RUN_KEY_PATH).ReadString(PLAYER_RUN_VALUE, "<none>") != "<none>";
    }

    LoopbackPeer client;
};

TEST_F(ShutdownPcTest, CommandsScheduleWithANoticeNamingTheClient) {
    struct Row {
        const char* name;
        std::uint16_t code;
        std::uint32_t argument;
        bool restart;
        bool startEntry;
    };
    // Argument 0x10000 has a low word of 0, so that row expects the same result as "restart
    // without player": a restart with no start entry and no stored DWORD.
    const Row rows[] = {
        {"shutdown", CMD_SHUTDOWN_PC, 0, false, false},
        {"restart without player", CMD_RESTART_PC, 0, true, false},
        {"restart with player", CMD_RESTART_PC, 1, true, true},
        {"only the low word counts", CMD_RESTART_PC, 0x10000, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StopApp();  // it holds the previous row's SystemPower
        // Each row gets a fresh recorder and clears the start entry and the DWORD, so a row cannot
        // pass on what the row before it wrote.
        power = std::make_unique<RecordingSystemPower>();
        DeleteStartEntry(PLAYER_RUN_VALUE);
        Key().DeleteValue("ReWinamp");
        port = FreeTcpPort();
        lookup.Clear();
        lookup.ConfirmedName("127.0.0.1", "Handheld.LAN");  // shown as resolved, not lowered

        const int lookupsBefore = lookup.Lookups();
        // "handheld" is a name rule, so the peer's name must be resolved. The two lookups, a
        // lookup plus its confirmation, happen at the accept, and none happen when the command
        // arrives.
        SendAndSettle(row.code, row.argument, {}, "handheld");
        EXPECT_EQ(lookup.Lookups() - lookupsBefore, 2)
            << "the name is looked up and confirmed at the accept only";
        const auto requests = power->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].restart, row.restart);
        // Shutdown and restart are both scheduled with the same 10 s delay.
        EXPECT_EQ(requests[0].delay, 10s);
        EXPECT_EQ(requests[0].notice,
                  FormatShutdownNotice("Handheld.LAN", client.LocalPort(), row.restart));

        EXPECT_EQ(RunEntryWritten(), row.startEntry);
        // The start entry is checked in two places, the Run value and the desktop file, and both
        // must follow row.startEntry.
        EXPECT_EQ(std::filesystem::exists(StartEntryDesktopFile(PLAYER_RUN_VALUE)), row.startEntry);
        if (row.startEntry) {
            EXPECT_EQ(Key(RUN_KEY_PATH).ReadString(PLAYER_RUN_VALUE, ""), TEST_PROGRAM_PATH);
            // The restart-with-player row must also store 1 in this DWORD.
            EXPECT_EQ(Key().ReadDword("ReWinamp", 0), 1u);
        } else {
            // The default 99 tells "never written" apart from a stored 0.
            EXPECT_EQ(Key().ReadDword("ReWinamp", 99), 99u);
        }
    }
}

TEST_F(ShutdownPcTest, AnUnresolvedClientIsNamedByItsAddress) {
    // There is no name in the lookup and the default rule is an address, so the notice falls back
    // to the dotted address.
    SendAndSettle(CMD_SHUTDOWN_PC, 0);
    const auto requests = power->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].notice, FormatShutdownNotice("127.0.0.1", client.LocalPort(), false));
}

// An address rule reads no name: the notice names the address the rule
// admitted, and nobody asked the resolver.
TEST_F(ShutdownPcTest, UnderAnAddressRuleTheNoticeNamesTheAddressWithoutALookup) {
    // A confirmed name is available here, but the address rule must not use it.
    lookup.ConfirmedName("127.0.0.1", "Handheld.LAN");
    SendAndSettle(CMD_SHUTDOWN_PC, 0);
    const auto requests = power->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].notice, FormatShutdownNotice("127.0.0.1", client.LocalPort(), false));
    // The count runs from the fixture's start, so the resolver was never asked at all.
    EXPECT_EQ(lookup.Lookups(), 0);
}

TEST_F(ShutdownPcTest, NotAllowedMeansNothingHappens) {
    // Built with false, the recorder refuses, and the test name reads this as "not allowed".
    power = std::make_unique<RecordingSystemPower>(false);
    // The argument 1 asks for the player to restart too. When the request is refused, no start
    // entry and no DWORD may be left behind.
    SendAndSettle(CMD_RESTART_PC, 1);
    EXPECT_TRUE(power->Requests().empty());
    EXPECT_FALSE(RunEntryWritten());
    EXPECT_EQ(Key().ReadDword("ReWinamp", 99), 99u);
    // A refusal must not show any prompt on the PC.
    EXPECT_TRUE(prompter.Prompts().empty()) << "the PC asks nothing";
}

TEST_F(ShutdownPcTest, ShutdownWithAnArgumentIsSwallowedNotCarriedOut) {
    // The shutdown carries argument 1 and an extra byte 0x01. The settle still sees CMD_STOP, so
    // the stream stayed in step even though nothing was scheduled.
    SendAndSettle(CMD_SHUTDOWN_PC, 1, Bytes{0x01});
    EXPECT_TRUE(power->Requests().empty());
    EXPECT_FALSE(RunEntryWritten());
}

}  // namespace
}  // namespace zorva::test
