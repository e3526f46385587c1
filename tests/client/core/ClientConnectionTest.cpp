#include "client/core/ClientConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "common/CSettingsKey.h"
#include "tests/client/core/ConnectionFixture.h"
#include "tests/support/TcpSockets.h"

namespace zorva::test {
namespace {

using ClientConnectionTest = ConnectionTest;

TEST_F(ClientConnectionTest, GreetingSetsThePlayerVersion) {
    ConnectToServer();
    server.Write(Hello(0x5012));
    ASSERT_TRUE(WaitUntil([&] { return connection->PlayerVersionText() == u"Winamp 5.12"; }));

    // A greeting of length 0 is skipped: the status record after it is read
    // as such, and the version stays.
    server.Write(Header(PKT_HELLO, 0));
    SendStatusAndWait(SampleStatusRecord());
    EXPECT_EQ(connection->PlayerVersionText(), u"Winamp 5.12");

    server.Write(Hello(0x12));
    ASSERT_TRUE(WaitUntil([&] { return connection->PlayerVersionText() == u"Winamp 1."; }));
    // The greeting changes neither the connection nor the display.
    EXPECT_EQ(connection->DisplayState(), DISPLAY_STATUS);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ClientConnectionTest, StatusRecordsFillTheFieldsAndShowTheStatus) {
    ConnectToServer();
    EXPECT_EQ(connection->AcceptedStatusCount(), 0u);
    SendStatusAndWait(SampleStatusRecord());
    const ClientStatus status = connection->Status();
    EXPECT_EQ(status.bitrate, 192);
    EXPECT_EQ(status.playState, 1);
    EXPECT_EQ(status.playlistLength, 12);
    EXPECT_EQ(status.title, u"Caf\u00e9 del Mar");
    EXPECT_EQ(connection->DisplayState(), DISPLAY_STATUS);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ClientConnectionTest, RecordWithTheLastTextMissingKeepsTextsAndConnection) {
    ConnectToServer();
    SendStatusAndWait(SampleStatusRecord());

    StatusRecord changed = SampleStatusRecord();
    changed.bitrate = 320;
    changed.volume = 17;
    changed.title = "Neu";
    changed.fileName.clear();
    Bytes packet = StatusPacket(changed);
    packet.pop_back();  // the file name's zero: fourteen fields
    packet[2] = static_cast<std::uint8_t>(packet.size() - HEADER_SIZE);
    server.Write(packet);
    ASSERT_TRUE(WaitForPrompts(1));
    EXPECT_EQ(Texts(), std::vector<std::string>{MSG_WRONG_FORMAT});
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::None);
    EXPECT_EQ(prompter.Prompts()[0].caption, "Zorva");

    const ClientStatus status = connection->Status();
    EXPECT_EQ(status.bitrate, 320);
    EXPECT_EQ(status.volume, 17);
    EXPECT_EQ(status.title, u"Caf\u00e9 del Mar");
    EXPECT_EQ(connection->AcceptedStatusCount(), 1u);

    // Still in step and connected: the next record is accepted.
    SendStatusAndWait(changed);
    EXPECT_EQ(connection->Status().title, u"Neu");
    EXPECT_TRUE(connection->Connected());
}

// Texts that make a payload of exactly `size` bytes.
StatusRecord RecordOfPayloadSize(std::size_t size) {
    StatusRecord record = SampleStatusRecord();
    const std::size_t texts = size - 48 - 3;
    record.title.assign(1000, 't');
    record.artist.assign(1000, 'a');
    record.fileName.assign(texts - 2000, 'f');
    return record;
}

Bytes RawStatus(const StatusRecord& record) {
    // Built outside the plug-in's 2048-byte limit, as a faulty peer would.
    Bytes payload;
    auto put32 = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i) {
            payload.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        }
    };
    for (std::int32_t v :
         {record.videoState, record.sampleRate, record.bitrate, record.channels, record.trackLength,
          record.position, record.playlistLength, record.playlistIndex, record.playState,
          record.shuffle, record.repeat, record.volume}) {
        put32(v);
    }
    for (const std::string* text : {&record.title, &record.artist, &record.fileName}) {
        payload.insert(payload.end(), text->begin(), text->end());
        payload.push_back(0);
    }
    return Concat({Header(PKT_STATUS, static_cast<std::uint16_t>(payload.size())), payload});
}

TEST_F(ClientConnectionTest, StatusOfThreeThousandBytesIsReadAndOneMoreDropsTheConnection) {
    ConnectToServer();
    const StatusRecord largest = RecordOfPayloadSize(3000);
    server.Write(RawStatus(largest));
    ASSERT_TRUE(WaitUntil([&] { return connection->AcceptedStatusCount() == 1; }));
    EXPECT_EQ(connection->Status().fileName.size(), 949u);

    server.Write(RawStatus(RecordOfPayloadSize(3001)));
    ASSERT_TRUE(WaitForPrompts(1));
    EXPECT_EQ(Texts(), std::vector<std::string>{MSG_BUFFER_TOO_SMALL});
    EXPECT_FALSE(connection->Connected());
    EXPECT_TRUE(server.ClientClosed());
    // Display and fields are left as they were.
    EXPECT_EQ(connection->DisplayState(), DISPLAY_STATUS);
    EXPECT_EQ(connection->Status().fileName.size(), 949u);
}

TEST_F(ClientConnectionTest, RefusalIsRecognisedOnlyWithItsMarker) {
    ConnectToServer();
    // AD 0B 04 00 is an unknown header: the four bytes after it are the
    // next header, here a status record.
    server.Write(Header(PKT_REFUSED, 4));
    SendStatusAndWait(SampleStatusRecord());
    EXPECT_TRUE(Texts().empty());

    server.Write(Header(PKT_REFUSED, REFUSED_MARKER));
    ASSERT_TRUE(WaitForPrompts(1));
    EXPECT_EQ(Texts(), std::vector<std::string>{MSG_REFUSED});
    // The client leaves the closing to the plug-in.
    EXPECT_TRUE(connection->Connected());
    server.CloseClient();
    EXPECT_TRUE(WaitUntil([&] { return !connection->Connected(); }));
}

TEST_F(ClientConnectionTest, LostConnectionResetsTheFieldsButNotTheVolume) {
    ConnectToServer();
    server.Write(Hello(0x5012));
    SendStatusAndWait(SampleStatusRecord());
    server.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_NO_CONNECTION; }));
    EXPECT_FALSE(connection->Connected());
    ClientStatus expected;
    expected.volume = 180;
    EXPECT_EQ(connection->Status(), expected);
    EXPECT_EQ(connection->PlayerVersionText(), u"Winamp 5.12");
    EXPECT_TRUE(Texts().empty());  // a loss is shown, not announced
}

TEST_F(ClientConnectionTest, DisplayStatesOverAConnectionsLife) {
    ConnectToServer();
    SendStatusAndWait(SampleStatusRecord());
    connection->Disconnect();
    // Disconnect has finished its work when it returns.
    EXPECT_EQ(connection->DisplayState(), DISPLAY_NO_CONNECTION);
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->Status().title, u"");
    EXPECT_TRUE(server.ClientClosed());

    const std::vector<int> states = observer.States();
    const std::vector<int> expected = {DISPLAY_CONNECTING, DISPLAY_WAITING, DISPLAY_STATUS,
                                       DISPLAY_NO_CONNECTION};
    EXPECT_EQ(states, expected);

    // Disconnect without a connection changes nothing; a new connection works
    // on the same object.
    connection->Disconnect();
    EXPECT_EQ(observer.States().size(), expected.size());
    ConnectToServer();
    SendStatusAndWait(SampleStatusRecord());
    EXPECT_EQ(connection->DisplayState(), DISPLAY_STATUS);
}

TEST_F(ClientConnectionTest, FailedConnectShowsTheErrorAndNoConnection) {
    ConnectionSettings unreachable = settings.Read();
    unreachable.remotePort = FreeTcpPort();
    settings.Set(unreachable);
    connection->StartConnect();
    ASSERT_TRUE(WaitForPrompts(1));
    EXPECT_EQ(Texts()[0],
              "Fehler: \"Es konnte keine Verbindung hergestellt werden, da der Zielcomputer die "
              "Verbindung verweigerte.\"\n\nBitte überprüfen Sie Ihre Konfiguration.");
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::None);
    EXPECT_EQ(connection->DisplayState(), DISPLAY_NO_CONNECTION);
    EXPECT_EQ(observer.States(), (std::vector<int>{DISPLAY_CONNECTING, DISPLAY_NO_CONNECTION}));
}

TEST_F(ClientConnectionTest, CommandsGoOutAsSixLittleEndianBytes) {
    ConnectToServer();
    EXPECT_TRUE(connection->SendCommand(CMD_SET_VOLUME, 300));
    EXPECT_TRUE(connection->SendCommand(CMD_PLAY, 0));
    EXPECT_EQ(server.Read(12), (Bytes{0xF5, 0x40, 0x2C, 0x01, 0, 0, 0xF0, 0x40, 0, 0, 0, 0}));
}

TEST_F(ClientConnectionTest, CommandWithoutConnectionAsksAndSendsNothingOnNo) {
    prompter.AddAnswer(PromptAnswer::No);
    EXPECT_FALSE(connection->SendCommand(CMD_PLAY, 0));
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(prompter.Prompts()[0].text, MSG_ASK_CONNECT);
    EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Question);

    // Yes starts an attempt, but this command is not sent: the attempt has
    // not connected yet when it is tested (held before it reads its host).
    settings.gate.Hold(true);
    prompter.AddAnswer(PromptAnswer::Yes);
    EXPECT_FALSE(connection->SendCommand(CMD_STOP, 0));
    settings.gate.Hold(false);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(WaitUntil([&] { return connection->Connected(); }));
    EXPECT_TRUE(connection->SendCommand(CMD_NEXT, 0));
    // The first bytes the plug-in sees are the last command's.
    EXPECT_EQ(server.Read(6), (Bytes{0xF3, 0x40, 0, 0, 0, 0}));
    EXPECT_EQ(prompter.Prompts().size(), 2u);
}

TEST_F(ClientConnectionTest, FailedSendReportsTheErrorAndLeavesTheStateToTheReader) {
    ConnectToServer();
    // Keep the receive thread inside the playlist choice so that only the
    // send path can notice the plug-in's close.
    observer.HoldPlaylistChoice(true);
    server.Write(Concat({Header(PKT_PLAYLIST_BEGIN, 0), Header(PKT_PLAYLIST_END, 0)}));
    ASSERT_TRUE(WaitUntil([&] { return observer.Playlists().size() == 1; }));
    server.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return !connection->SendCommand(CMD_PLAY, 0); }));
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    const auto prompt = prompter.Prompts()[0];
    EXPECT_EQ(prompt.text.rfind("Fehler: ", 0), 0u) << prompt.text;
    EXPECT_GT(prompt.text.size(), std::string("Fehler: ").size());
    EXPECT_EQ(prompt.buttons, PromptButtons::Ok);
    EXPECT_EQ(prompt.icon, PromptIcon::None);
    EXPECT_TRUE(connection->Connected());

    observer.HoldPlaylistChoice(false);
    EXPECT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_NO_CONNECTION; }));
}

TEST_F(ClientConnectionTest, StillConnectedSeesTheHangUpWhileTheReaderIsParked) {
    ConnectToServer();
    observer.HoldPlaylistChoice(true);
    server.Write(Concat({Header(PKT_PLAYLIST_BEGIN, 0), Header(PKT_PLAYLIST_END, 0),
                         StatusPacket(SampleStatusRecord())}));
    ASSERT_TRUE(WaitUntil([&] { return observer.Playlists().size() == 1; }));
    EXPECT_TRUE(connection->StillConnected()) << "an unread status record is no hang-up";
    server.CloseClient();
    EXPECT_TRUE(WaitUntil([&] { return !connection->StillConnected(); }));
    EXPECT_TRUE(connection->Connected()) << "only the reader declares the loss";
    observer.HoldPlaylistChoice(false);
    EXPECT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_NO_CONNECTION; }));
}

TEST_F(ClientConnectionTest, StartConnectDuringAnAttemptIsIgnored) {
    ConnectionSettings retrying = settings.Read();
    retrying.startWinamp = 1;
    retrying.remotePort = FreeTcpPort();  // no launcher there
    settings.Set(retrying);
    connection->StartConnect();
    ASSERT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_CONNECTING; }));
    connection->StartConnect();
    connection->StartConnect();
    // Disconnect ends the retry; the attempt ends without a message.
    connection->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_NO_CONNECTION; }));
    EXPECT_EQ(observer.States(), (std::vector<int>{DISPLAY_CONNECTING, DISPLAY_NO_CONNECTION}));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ClientConnectionTest, WakeOnLanGoesOutBeforeTheConnect) {
    {
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        key.WriteString(u"RemoteMAC", u"00:F0:C3:22:f3:d1");
    }
    ConnectionSettings waking = settings.Read();
    waking.wakeOnLan = 1;
    settings.Set(waking);
    ConnectToServer();
    const auto datagram = udp.Receive();
    ASSERT_TRUE(datagram);
    ASSERT_EQ(datagram->size(), 102u);
    EXPECT_EQ((Bytes(datagram->begin() + 6, datagram->begin() + 12)),
              (Bytes{0x00, 0xF0, 0xC3, 0x22, 0xF3, 0xD1}));
}

TEST_F(ClientConnectionTest, StartRequestSendsTheLauncherPacketAndHoldsTheConnection) {
    EXPECT_TRUE(connection->RequestPlayerStart());
    ASSERT_TRUE(server.Accept());
    EXPECT_EQ(server.Read(4), (Bytes{0x00, 0x70, 0x00, 0x00}));
    EXPECT_TRUE(server.ClientClosed());

    ConnectionSettings nobody = settings.Read();
    nobody.remotePort = FreeTcpPort();
    settings.Set(nobody);
    EXPECT_FALSE(connection->RequestPlayerStart());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ClientConnectionTest, CloseEndsTheReceiveThreadWithoutResettingTheStatus) {
    ConnectToServer();
    SendStatusAndWait(SampleStatusRecord());
    connection->CloseConnection();
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->Status().title, u"Caf\u00e9 del Mar");
    EXPECT_TRUE(server.ClientClosed());
}

// A listener whose accept queue is full: the system drops further SYNs, so a
// connect to it blocks as one to a switched-off PC does.
class SilentListener {
public:
    SilentListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), size);
        }
    }
    ~SilentListener() { Close(); }
    std::uint16_t Port() const { return port_; }
    // Pending connects then fail at once.
    void Close() {
        for (int& fd : fillers_) {
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        }
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }

private:
    int listener_ = -1;
    int fillers_[3] = {-1, -1, -1};
    std::uint16_t port_ = 0;
};

// Closing during an attempt whose connect has no time-out (a dotted address;
// the start request) cuts the connect short and shows nothing.
TEST_F(ClientConnectionTest, CloseDuringABlockedConnectReturnsPromptly) {
    for (const std::uint32_t startWinamp : {0u, 1u}) {
        SCOPED_TRACE(startWinamp);
        SilentListener silent;
        ConnectionSettings blocked = settings.Read();
        blocked.remotePort = silent.Port();
        blocked.startWinamp = startWinamp;
        settings.Set(blocked);
        ClientConnection attempt(prompter, observer, settings, wakeOnLan);
        attempt.StartConnect();
        ASSERT_TRUE(WaitUntil([&] { return attempt.DisplayState() == DISPLAY_CONNECTING; }));
        // Closing before the connect is covered as well, only less telling.
        ASSERT_TRUE(WaitUntil([&] {
            return !test::SocketsOf(::getpid(), test::TcpState::SynSent, silent.Port()).empty();
        }));

        auto closed = std::async(std::launch::async, [&] { attempt.CloseConnection(); });
        const bool prompt = closed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        silent.Close();  // lets a hung close finish so the test can end
        closed.wait();
        EXPECT_TRUE(prompt) << "CloseConnection waited for the blocked connect";
        EXPECT_FALSE(attempt.Connected());
        EXPECT_TRUE(Texts().empty());
    }
}

// The user's disconnect ends an attempt whose connect would otherwise wait
// for ever (a dotted address has no time-out), and says nothing.
TEST_F(ClientConnectionTest, DisconnectCancelsTheConnectInProgress) {
    SilentListener silent;
    ConnectionSettings blocked = settings.Read();
    blocked.remotePort = silent.Port();
    settings.Set(blocked);
    // The listener's fillers wait in the handshake too; the attempt adds one.
    const auto waiting = [&] {
        return test::SocketsOf(::getpid(), test::TcpState::SynSent, silent.Port()).size();
    };
    const std::size_t fillers = waiting();
    ClientConnection attempt(prompter, observer, settings, wakeOnLan);
    attempt.StartConnect();
    ASSERT_TRUE(WaitUntil([&] { return waiting() > fillers; }));

    attempt.Disconnect();
    EXPECT_TRUE(WaitUntil([&] {
        return waiting() == fillers && attempt.DisplayState() == DISPLAY_NO_CONNECTION;
    })) << "the connect went on after the disconnect";
    silent.Close();  // lets a connect that ignored the disconnect end
    attempt.CloseConnection();
    EXPECT_FALSE(attempt.Connected());
    EXPECT_TRUE(Texts().empty());
}

TEST(StoreConnectionSettings, ReadsTheHandheldKeyWithDefaults) {
    IsolatedEnvironment environment;
    StoreConnectionSettings store;
    ConnectionSettings settings = store.Read();
    EXPECT_EQ(settings.remoteHost, u"");
    EXPECT_EQ(settings.remotePort, 4052u);
    EXPECT_EQ(settings.wakeOnLan, 0u);
    EXPECT_EQ(settings.startWinamp, 0u);

    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(u"Software\\Oskavel\\Zorva");
    key.WriteString(u"RemoteHost", u"wohnzimmer");
    key.WriteDword(u"RemotePort", 5000);
    key.WriteDword(u"WakeOnLan", 1);  // names match without regard to case
    key.WriteDword(u"StartWinamp", 1);
    settings = store.Read();
    EXPECT_EQ(settings.remoteHost, u"wohnzimmer");
    EXPECT_EQ(settings.remotePort, 5000u);
    EXPECT_EQ(settings.wakeOnLan, 1u);
    EXPECT_EQ(settings.startWinamp, 1u);
}

}  // namespace
}  // namespace zorva::test
