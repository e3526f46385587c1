// The server thread against a real loopback client: access check, greeting,
// framing, dispatch, the playlist stream and the status rules.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "ServerFixture.h"
#include "protocol/StatusRecord.h"

namespace zorva::test {
namespace {

using namespace std::chrono_literals;

const Bytes REFUSED{0xAD, 0x0B, 0x55, 0x0A};

StatusRecord ParseStatus(const ReceivedPacket& packet) {
    StatusRecord record;
    EXPECT_EQ(ParseStatusPayload(packet.payload.data(),
                                 static_cast<std::uint16_t>(packet.payload.size()), record),
              STATUS_FIELD_COUNT);
    return record;
}

class ServerLoopTest : public ServerFixture {};

TEST_F(ServerLoopTest, AccessCheckGreetsOrRefusesByTheAllowedHost) {
    struct Row {
        const char* allowedHost;
        const char* reverseName;  // for 127.0.0.1, or nullptr
        bool nameConfirmed;
        bool admitted;
    };
    const Row rows[] = {
        {"127.0.0.1", nullptr, false, true},
        {"127.0.0.10", nullptr, false, false},  // exact, not a prefix
        {"10.9.9.9", "handheld.lan", true, false},
        {"HandHeld", "My-Handheld.LAN", true, true},    // substring, any case
        {"handheld", "My-Handheld.lan", false, false},  // unconfirmed name: address only
        {"127.1", nullptr, false, false},               // shortened address form admits nobody
        {"127", nullptr, false, false},
        {".0.0.1", nullptr, false, true},  // not an address: a name found in "127.0.0.1"
        {"255.255.255.255", "h.255.255.255.255.lan", true, true},  // a name, too
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.allowedHost);
        lookup.Clear();
        if (row.reverseName && row.nameConfirmed)
            lookup.ConfirmedName("127.0.0.1", row.reverseName);
        else if (row.reverseName)
            lookup.Name("127.0.0.1", row.reverseName);
        port = FreeTcpPort();
        ConfigureTcpIp(row.allowedHost);
        Start();

        LoopbackPeer client;
        ASSERT_TRUE(client.ConnectWhenListening(port));
        if (row.admitted) {
            const Bytes hello{0x00, 0x0B, 0x04, 0x00, 0x94, 0x50, 0x00, 0x00};
            EXPECT_EQ(client.Read(8), hello);
        } else {
            EXPECT_EQ(client.Read(4), REFUSED);
            EXPECT_TRUE(client.WaitClosed(2s)) << "refused connection left open";
        }
    }
}

TEST_F(ServerLoopTest, AdmittedClientGetsHelloBeforeItsFirstStatus) {
    window.SetMetadata("TITLE", "Song");
    window.SetMetadata("ARTIST", "Band");
    window.AnswerIpc(IPC_GETLISTLENGTH, 3);
    window.SetText(IPC_GETPLAYLISTFILE, 0, "/music/song.mp3");
    ConfigureTcpIp("127.0.0.1");
    Start();

    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port));
    const auto hello = client.ReadPacket();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->header.code, PKT_HELLO);
    const auto status = client.ReadPacket();
    ASSERT_TRUE(status);
    ASSERT_EQ(status->header.code, PKT_STATUS);
    const StatusRecord record = ParseStatus(*status);
    EXPECT_EQ(record.title, "Song");
    EXPECT_EQ(record.artist, "Band");
    EXPECT_EQ(record.fileName, "/music/song.mp3");
    EXPECT_EQ(record.playlistLength, 3);
}

TEST_F(ServerLoopTest, StatusFallsDueAfter9000MsACommandOrATitleChangeButNotAGreeting) {
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer first;
    ASSERT_TRUE(ConnectGreeted(first));
    ASSERT_TRUE(first.ReadUntil(PKT_STATUS));  // never sent before: due at once

    // The clock stands still: nothing more is due.
    EXPECT_TRUE(first.NothingWithin(1500ms));

    now += 9000;
    EXPECT_TRUE(first.NothingWithin(1200ms)) << "exactly 9000 ms is not yet due";
    now += 1;
    EXPECT_TRUE(first.ReadUntil(PKT_STATUS, 5s)) << "more than 9000 ms is due";

    ASSERT_TRUE(first.SendCommand(CMD_PLAY));
    EXPECT_TRUE(first.ReadUntil(PKT_STATUS, 5s)) << "a carried-out command";
    EXPECT_EQ(window.CountOf(Command(PLAYER_CMD_PLAY)), 1u);

    ASSERT_TRUE(first.SendCommand(0x1234));
    EXPECT_TRUE(first.ReadUntil(PKT_STATUS, 5s)) << "an unknown code";

    window.SetMetadata("TITLE", "Next Song");
    const auto titled = first.ReadUntil(PKT_STATUS, 5s);
    ASSERT_TRUE(titled) << "a title change";
    EXPECT_EQ(ParseStatus(*titled).title, "Next Song");

    // A new client is greeted but gets no status until one falls due.
    first.Close();
    LoopbackPeer second;
    ASSERT_TRUE(ConnectGreeted(second));
    EXPECT_TRUE(second.NothingWithin(1500ms)) << "the greeting made a status due";
    ASSERT_TRUE(second.SendCommand(CMD_STOP));
    EXPECT_TRUE(second.ReadUntil(PKT_STATUS, 5s));
}

TEST_F(ServerLoopTest, ACommandCarriedOutDuringAPollStillGetsAStatusOfItsOwn) {
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));
    ASSERT_TRUE(client.ReadUntil(PKT_STATUS));  // the clock stands still from here

    // Hold the status thread in the middle of its next poll.
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool held = false, released = false;
    const auto volumeQuery = static_cast<std::uintptr_t>(std::intptr_t{VOLUME_QUERY});
    window.OnCall([&](const WindowCall& call) {
        if (call != Ipc(IPC_SETVOLUME, volumeQuery))
            return;
        std::unique_lock lock(gateMutex);
        if (released)
            return;
        held = true;
        gateChanged.notify_all();
        gateChanged.wait_for(lock, 10s, [&] { return released; });
    });
    {
        std::unique_lock lock(gateMutex);
        ASSERT_TRUE(gateChanged.wait_for(lock, 10s, [&] { return held; }));
    }
    // Both commands are carried out while that poll's answers are stale.
    ASSERT_TRUE(client.SendCommand(CMD_PLAY));
    ASSERT_TRUE(client.SendCommand(CMD_STOP));
    ASSERT_TRUE(WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_STOP)) == 1; }));
    {
        std::lock_guard lock(gateMutex);
        released = true;
    }
    gateChanged.notify_all();

    EXPECT_TRUE(client.ReadUntil(PKT_STATUS, 5s)) << "the held poll's record";
    EXPECT_TRUE(client.ReadUntil(PKT_STATUS, 5s)) << "no record taken after the commands";
    window.OnCall({});
}

TEST_F(ServerLoopTest, ACommandWakesTheStatusThreadInsteadOfWaitingForTheBeat) {
    // With a beat of an hour only a wake-up can bring a record.
    statusPoll = 1h;
    std::atomic<std::intptr_t> volume{10};
    window.OnIpc(IPC_SETVOLUME, [&](std::uintptr_t value) {
        if (static_cast<std::intptr_t>(value) != VOLUME_QUERY)
            volume = static_cast<std::intptr_t>(value);
        return volume.load();
    });
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));

    for (const std::uint32_t wanted : {77u, 78u, 79u}) {
        ASSERT_TRUE(client.SendCommand(CMD_SET_VOLUME, wanted));
        // A start-up poll that came after the greeting may send one record
        // ahead; the command's own record must follow.
        bool shown = false;
        while (!shown) {
            const auto record = client.ReadUntil(PKT_STATUS, 5s);
            ASSERT_TRUE(record) << "no record for volume " << wanted;
            shown = ParseStatus(*record).volume == static_cast<std::int32_t>(wanted);
        }
    }
}

// A change made elsewhere (the player's own window, a desktop remote) comes
// with no command: the record that shows it must follow from the poll.
class ChangeSourceTest : public ServerLoopTest {
protected:
    ChangeSourceTest() {
        window.OnIpc(IPC_SETVOLUME, [this](std::uintptr_t value) {
            return static_cast<std::intptr_t>(value) == VOLUME_QUERY ? volume.load() : 0;
        });
        window.OnIpc(IPC_GETLISTPOS, [this](std::uintptr_t) { return index.load(); });
        window.OnIpc(IPC_GETOUTPUTTIME, [this](std::uintptr_t which) {
            return which == 0 ? positionMs.load() : std::intptr_t{240};
        });
        window.AnswerIpc(IPC_ISPLAYING, PLAYSTATE_PAUSED);
        window.AnswerIpc(IPC_GETLISTLENGTH, 2);
        window.SetText(IPC_GETPLAYLISTFILE, 0, "/music/a/Intro.mp3");
        window.SetText(IPC_GETPLAYLISTFILE, 1, "/music/b/Intro.mp3");
        window.SetMetadata("TITLE", "Intro");
    }

    // Reads records until one shows `wanted`.
    bool RecordShows(LoopbackPeer& client, const std::function<bool(const StatusRecord&)>& wanted) {
        for (;;) {
            const auto packet = client.ReadUntil(PKT_STATUS, 5s);
            if (!packet)
                return false;
            if (wanted(ParseStatus(*packet)))
                return true;
        }
    }

    std::atomic<std::intptr_t> volume{100};
    std::atomic<std::intptr_t> index{0};
    std::atomic<std::intptr_t> positionMs{30'000};
};

TEST_F(ChangeSourceTest, AHostThatTellsGetsARecordForEachChangeAndIsNotPolledMeanwhile) {
    window.TellChanges();
    statusPoll = 1h;  // the clock stands still too: only a told change brings a record
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));
    ASSERT_TRUE(client.ReadUntil(PKT_STATUS, 5s)) << "due since the start";
    ASSERT_TRUE(WaitUntil([&] { return window.Watches() == 1; }));

    const auto polls = [&] { return window.CountOf(Ipc(IPC_IS_PLAYING_VIDEO)); };
    const std::size_t asleep = polls();
    EXPECT_TRUE(client.NothingWithin(700ms));
    EXPECT_EQ(polls(), asleep) << "polled without a change";

    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<bool(const StatusRecord&)> shows;
    };
    const Step steps[] = {
        {"volume", [&] { volume = 40; }, [](const StatusRecord& r) { return r.volume == 40; }},
        {"seek", [&] { positionMs = 200'000; },
         [](const StatusRecord& r) { return r.position == 200; }},
        // The next entry has the same title: its file tells them apart.
        {"entry, same title", [&] { index = 1; },
         [](const StatusRecord& r) {
             return r.playlistIndex == 1 && r.fileName == "/music/b/Intro.mp3" &&
                    r.title == "Intro";
         }},
    };
    for (const Step& step : steps) {
        step.change();
        window.TellChange();
        EXPECT_TRUE(RecordShows(client, step.shows)) << step.what;
    }

    StopApp();
    EXPECT_EQ(window.Watches(), 0u) << "quit left the host calling into the plug-in";
}

TEST_F(ChangeSourceTest, AHostOfTheOldInterfaceIsPolledAndStillGetsARecordForEachChange) {
    ConfigureTcpIp("127.0.0.1");  // the fake answers the watch 0; the clock stands still
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));
    ASSERT_TRUE(client.ReadUntil(PKT_STATUS, 5s));
    for (const std::intptr_t wanted : {41, 42, 43}) {
        volume = wanted;
        EXPECT_TRUE(RecordShows(client, [&](const StatusRecord& r) { return r.volume == wanted; }))
            << wanted;
    }
    index = 1;
    EXPECT_TRUE(RecordShows(client, [](const StatusRecord& r) { return r.playlistIndex == 1; }))
        << "two entries of the same title: a record at the change of entry";
    // Nothing changed: the record stays 9 s away, the poll goes on.
    const std::size_t before = window.CountOf(Ipc(IPC_IS_PLAYING_VIDEO));
    EXPECT_TRUE(client.NothingWithin(1200ms));
    EXPECT_GE(window.CountOf(Ipc(IPC_IS_PLAYING_VIDEO)), before + 2) << "no longer polled";
}

TEST_F(ServerLoopTest, AFailedStatusSendStaysDue) {
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer first;
    ASSERT_TRUE(ConnectGreeted(first));
    const auto polls = [&] { return window.CountOf(Ipc(IPC_IS_PLAYING_VIDEO)); };
    ASSERT_TRUE(first.ReadUntil(PKT_STATUS));
    // That send is recorded (with the clock's time then) once the next poll
    // begins; a clock moved earlier would be recorded as the send's time.
    const std::size_t sentAt = polls();
    ASSERT_TRUE(WaitUntil([&] { return polls() > sentAt; }));
    // A send right after a close still succeeds, so the server must have
    // closed its side before the record falls due.
    first.ShutdownSend();
    ASSERT_TRUE(first.WaitClosed(5s));
    first.Close();

    // Due now, but every send goes to the closed connection and fails; a
    // few polls give the status thread its tries.
    now += 10000;
    const std::size_t before = polls();
    ASSERT_TRUE(WaitUntil([&] { return polls() >= before + 3; }));

    LoopbackPeer second;
    ASSERT_TRUE(ConnectGreeted(second));
    EXPECT_TRUE(second.ReadUntil(PKT_STATUS, 5s)) << "a failed send counted as sent";
}

TEST_F(ServerLoopTest, AnnouncedBytesAreSwallowedUpTo512AndCloseAbove) {
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));

    // The swallowed bytes would read as commands if they were not swallowed.
    ASSERT_TRUE(client.Send(Concat({EncodeCommand({CMD_PLAY, 10}), Bytes(10, 0x40)})));
    ASSERT_TRUE(client.SendCommand(CMD_STOP));
    ASSERT_TRUE(WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_STOP)) == 1; }));

    ASSERT_TRUE(client.Send(Concat({EncodeCommand({CMD_PAUSE, 512}), Bytes(512, 0xF0)})));
    ASSERT_TRUE(client.SendCommand(CMD_NEXT));
    ASSERT_TRUE(WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_NEXT)) == 1; }));
    EXPECT_EQ(window.CountOf(Command(PLAYER_CMD_PLAY)), 0u);
    EXPECT_EQ(window.CountOf(Command(PLAYER_CMD_PAUSE)), 0u);

    ASSERT_TRUE(client.SendCommand(CMD_PLAY, 513));
    EXPECT_TRUE(client.WaitClosed(5s));
    EXPECT_EQ(window.CountOf(Command(PLAYER_CMD_PLAY)), 0u);

    // The server serves the next client.
    LoopbackPeer next;
    EXPECT_TRUE(ConnectGreeted(next));
}

// Half a command, or a command whose announced bytes do not come, then a
// pause past the receive time-out: whatever followed would be read from the
// middle of a packet, so the connection ends instead.
TEST_F(ServerLoopTest, AReadThatTimesOutInsideAPacketEndsTheConnection) {
    ConfigureTcpIp("127.0.0.1");
    Start();
    const auto play = EncodeCommand({CMD_PLAY, 0});
    const auto announcing = EncodeCommand({CMD_PLAY, 10});
    const Bytes announced(announcing.begin(), announcing.end());
    const Bytes cases[] = {
        Bytes(play.begin(), play.begin() + 3),  // half a command
        announced,                              // no announced byte comes
        Concat({announced, Bytes(4, 0x40)}),    // only some do
    };
    for (const Bytes& sent : cases) {
        LoopbackPeer client;
        ASSERT_TRUE(ConnectGreeted(client));
        ASSERT_TRUE(client.Send(sent));
        EXPECT_TRUE(client.WaitClosed(15s));
    }
    EXPECT_EQ(window.CountOf(Command(PLAYER_CMD_PLAY)), 0u);
}

TEST_F(ServerLoopTest, VolumeSeekAndPlayEntryCarryTheirArgument) {
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));
    ASSERT_TRUE(client.SendCommand(CMD_SET_VOLUME, 300));
    ASSERT_TRUE(client.SendCommand(CMD_SEEK, 90500));
    ASSERT_TRUE(client.SendCommand(CMD_PLAY_ENTRY, 600));  // 600 is an index here
    ASSERT_TRUE(WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_PLAY)) == 1; }));
    EXPECT_EQ(window.CountOf(Ipc(IPC_SETVOLUME, 255)), 1u);
    EXPECT_EQ(window.CountOf(Ipc(IPC_JUMPTOTIME, 90500)), 1u);
    EXPECT_EQ(window.CountOf(Ipc(IPC_SETPLAYLISTPOS, 600)), 1u);
}

TEST_F(ServerLoopTest, PlaylistStreamIsNeverInterruptedAndCommandsWaitForItsEnd) {
    const std::vector<std::string> titles{"Erstes", "", std::string(2041, 'x')};
    window.AnswerIpc(IPC_GETLISTLENGTH, 3);
    for (std::size_t i = 0; i < titles.size(); ++i)
        window.SetText(IPC_GETPLAYLISTTITLE, static_cast<std::intptr_t>(i), titles[i]);
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(ConnectGreeted(client));
    ASSERT_TRUE(client.ReadUntil(PKT_STATUS));

    // Every title takes a while, and meanwhile a status record falls due.
    window.OnCall([this](const WindowCall& call) {
        if (call.message == WM_USER && call.lParam == IPC_GETPLAYLISTTITLE) {
            now += 10000;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
    });
    ASSERT_TRUE(
        client.Send(Concat({EncodeCommand({CMD_GET_PLAYLIST, 0}), EncodeCommand({CMD_PLAY, 0})})));

    const auto begin = client.ReadUntil(PKT_PLAYLIST_BEGIN);
    ASSERT_TRUE(begin);
    std::vector<std::uint16_t> codes;
    std::vector<std::string> received;
    for (;;) {
        const auto packet = client.ReadPacket();
        ASSERT_TRUE(packet);
        codes.push_back(packet->header.code);
        if (packet->header.code == PKT_PLAYLIST_ENTRY)
            received.emplace_back(packet->payload.begin(), packet->payload.end());
        if (packet->header.code != PKT_PLAYLIST_ENTRY)
            break;
    }
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{PKT_PLAYLIST_ENTRY, PKT_PLAYLIST_ENTRY,
                                                 PKT_PLAYLIST_ENTRY, PKT_PLAYLIST_END}));
    EXPECT_EQ(received, (std::vector<std::string>{"Erstes", "", std::string(2040, 'x')}));

    window.OnCall({});
    ASSERT_TRUE(WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_PLAY)) == 1; }));
    const auto calls = window.Calls();
    std::size_t lastTitle = 0, playAt = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].lParam == IPC_GETPLAYLISTTITLE && calls[i].message == WM_USER)
            lastTitle = i;
        if (calls[i] == Command(PLAYER_CMD_PLAY))
            playAt = i;
    }
    EXPECT_GT(playAt, lastTitle) << "the command ran before the stream ended";
    EXPECT_FALSE(app->PlaylistBusy());
    EXPECT_TRUE(client.ReadUntil(PKT_STATUS, 5s)) << "the stream's command makes a status due";
}

TEST_F(ServerLoopTest, PlayerWindowComesFromFindWindowWhenTheRecordHasNone) {
    record.playerWindow = nullptr;
    std::string askedFor;
    findWindow = [&](const char* className) {
        askedFor = className;
        return window.Handle();
    };
    ConfigureTcpIp("127.0.0.1");
    Start();
    LoopbackPeer client;
    EXPECT_TRUE(ConnectGreeted(client));
    EXPECT_EQ(askedFor, "Winamp v1.x");
}

TEST_F(ServerLoopTest, WithoutAPlayerWindowTheServerSaysSoAndNeverListens) {
    record.playerWindow = nullptr;
    ConfigureTcpIp("127.0.0.1");
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Prompts().empty(); }));
    const auto prompt = prompter.Prompts().front();
    EXPECT_EQ(prompt.text, "Konnte Winamp Fenster nicht finden :-(");
    EXPECT_EQ(prompt.icon, PromptIcon::Error);
    LoopbackPeer client;
    EXPECT_FALSE(client.ConnectWhenListening(port, 300ms));
}

// Reported once the hand-over has been tried for its time.
TEST_F(ServerLoopTest, APortInUseIsReportedWithTheSocketError) {
    CNetSocket holder;
    ASSERT_TRUE(holder.Listen(port));
    ConfigureTcpIp("127.0.0.1");
    handOverLimit = 1200ms;
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Prompts().empty(); }));
    const auto prompt = prompter.Prompts().front();
    const std::string prefix = "Der Zorva-Server konnte nicht gestartet werden: ";
    ASSERT_EQ(prompt.text.substr(0, prefix.size()), prefix);
    EXPECT_GT(prompt.text.size(), prefix.size()) << "no error text";
    EXPECT_EQ(prompt.icon, PromptIcon::Error);
}

}  // namespace
}  // namespace zorva::test
