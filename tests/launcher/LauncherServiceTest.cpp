// The service loop on loopback, with the player and the peer check replaced
// by switches and a temporary settings store for "ServerPort".

#include "launcher/LauncherService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "common/CSettingsKey.h"
#include "common/PeerAccess.h"
#include "platform/Event.h"
#include "protocol/MessageCodes.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::Header;
using test::LoopbackPeer;
using test::PortIsFree;
using test::WaitUntil;

constexpr std::chrono::milliseconds FAST_POLL{20};

// Names from a table, every lookup counted.
class TableLookup final : public NameLookup {
public:
    std::optional<std::string> ReverseLookup(std::uint32_t address) override {
        ++lookups;
        return address == htonl(INADDR_LOOPBACK) ? std::optional<std::string>("Pocket.lan")
                                                 : std::nullopt;
    }
    std::vector<std::uint32_t> ForwardLookup(const std::string& name) override {
        ++lookups;
        return name == "Pocket.lan" ? std::vector<std::uint32_t>{htonl(INADDR_LOOPBACK)}
                                    : std::vector<std::uint32_t>{};
    }
    std::atomic<int> lookups{0};
};

// A resolver that answers nobody: each lookup waits until it is cancelled.
class UnansweredLookup final : public NameLookup {
public:
    std::optional<std::string> ReverseLookup(std::uint32_t) override {
        asked = true;
        cancelled_.Wait(std::chrono::minutes(10));
        return std::nullopt;
    }
    std::vector<std::uint32_t> ForwardLookup(const std::string&) override { return {}; }
    void Cancel() override { cancelled_.Set(); }
    void Resume() override { cancelled_.Reset(); }
    std::atomic<bool> asked{false};

private:
    Event cancelled_{true};
};
// Long enough that a test sees the port stay free, short enough to wait out.
constexpr std::chrono::milliseconds SHORT_PAUSE{1500};
// A pause no test waits out: if the service pauses, the test notices.
constexpr std::chrono::milliseconds ENDLESS_PAUSE = std::chrono::minutes(10);

class LauncherServiceTest : public ::testing::Test {
protected:
    void SetUp() override { SetServerPort(test::FreeTcpPort()); }
    void TearDown() override {
        if (service_) {
            EXPECT_TRUE(service_->Stop());
        }
    }

    void SetServerPort(std::uint16_t port) {
        port_ = port;
        CSettingsKey key;
        key.SetKeyPath("Software\\Oskavel\\Zorva");
        key.WriteDword("ServerPort", port);
    }

    void StartService(std::chrono::milliseconds pause, std::chrono::milliseconds poll = FAST_POLL) {
        ServiceHooks hooks = DefaultServiceHooks();  // the real "ServerPort" read
        hooks.isPlayerRunning = [this] {
            ++playerChecks_;
            return playerRunning_.load();
        };
        hooks.serverPort = [this, read = hooks.serverPort] {
            ++portReads_;
            return read();
        };
        hooks.startPlayer = [this] { ++starts_; };
        hooks.isPeerAdmitted = [this](std::uint32_t address, NameLookup&) {
            lastPeer_ = address;
            return admitted_.load();
        };
        if (otherUser_) {
            hooks.isOwnUsersPeer = [this](TcpEnd, TcpEnd server) {
                ownerAskedFor_ = server.port;
                return false;
            };
        }
        service_ = std::make_unique<LauncherService>(hooks, poll, pause);
        service_->Start();
    }

    // Sends a start until one is acted on. A connection can be reset while
    // it waits in the listen queue, since the launcher closes its listener
    // whenever serving ends.
    bool StartThroughLauncher() {
        const int before = starts_;
        return WaitUntil([&] {
            LoopbackPeer client;
            return client.ConnectWhenListening(port_, 1s) &&
                   client.Send(Header(CMD_START_PLAYER, 0)) && client.WaitClosed(5s) &&
                   starts_ > before;
        });
    }

    test::IsolatedEnvironment env_;
    std::uint16_t port_ = 0;
    std::atomic<bool> playerRunning_{false};
    std::atomic<bool> admitted_{true};
    std::atomic<int> starts_{0};
    std::atomic<int> playerChecks_{0};
    std::atomic<int> portReads_{0};  // one per listen attempt
    std::atomic<std::uint32_t> lastPeer_{0};
    bool otherUser_ = false;  // loopback peers belong to another user
    std::atomic<std::uint16_t> ownerAskedFor_{0};
    std::unique_ptr<LauncherService> service_;
};

TEST_F(LauncherServiceTest, StartPlayerStartsOnceClosesAndKeepsThePortFreeForThePause) {
    StartService(SHORT_PAUSE);
    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port_));
    ASSERT_TRUE(client.Send(Header(CMD_START_PLAYER, 0)));

    EXPECT_TRUE(client.WaitClosed(5s));
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(ntohl(lastPeer_), INADDR_LOOPBACK);
    // The plug-in of the player just started must be able to take the port,
    // in less than the 500 ms it waits.
    EXPECT_TRUE(WaitUntil([&] { return PortIsFree(port_); }, 400ms));

    // After the pause, with no player, the launcher listens again.
    LoopbackPeer next;
    ASSERT_TRUE(next.ConnectWhenListening(port_));
    EXPECT_EQ(starts_, 1);
}

TEST_F(LauncherServiceTest, ReleasePortFromThisMachineFreesThePortWithoutStarting) {
    StartService(ENDLESS_PAUSE);
    LoopbackPeer plugin;
    ASSERT_TRUE(plugin.ConnectWhenListening(port_));
    ASSERT_TRUE(plugin.Send(Header(CMD_RELEASE_PORT, 0)));

    EXPECT_TRUE(plugin.WaitClosed(5s));
    EXPECT_TRUE(WaitUntil([&] { return PortIsFree(port_); }, 400ms));
    LoopbackPeer client;
    EXPECT_FALSE(client.Connect(port_));
    EXPECT_EQ(starts_, 0);
}

// Another user's program on this machine may not take the port: its
// release is ignored like an unknown code, and its start needs the
// plug-in's access check like anyone's. (This test's own peers, of the
// launcher's user, release it: see above.)
TEST_F(LauncherServiceTest, ReleaseFromAnotherUsersProgramIsIgnored) {
    otherUser_ = true;
    StartService(ENDLESS_PAUSE);
    LoopbackPeer stranger;
    ASSERT_TRUE(stranger.ConnectWhenListening(port_));
    ASSERT_TRUE(stranger.Send(Header(CMD_RELEASE_PORT, 0)));

    EXPECT_FALSE(stranger.WaitClosed(300ms));
    EXPECT_FALSE(PortIsFree(port_));
    EXPECT_EQ(ownerAskedFor_, port_);
    ASSERT_TRUE(stranger.Send(Header(CMD_START_PLAYER, 0)));
    EXPECT_TRUE(stranger.WaitClosed(5s));
    EXPECT_EQ(starts_, 1);
}

// A loop held up where Stop cannot wake it (a slow name lookup) makes Stop
// give up after its wait, but the thread is not left running on its own:
// the service's end waits for it.
TEST(LauncherServiceStop, ALoopThatOverrunsTheWaitIsJoinedAtTheEnd) {
    test::IsolatedEnvironment env;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> inLookup{false};
    std::atomic<bool> lookupReturned{false};
    ServiceHooks hooks = DefaultServiceHooks();
    hooks.isPlayerRunning = [] { return false; };
    hooks.startPlayer = [] {};
    const std::uint16_t port = test::FreeTcpPort();
    hooks.serverPort = [port] { return port; };
    hooks.isPeerAdmitted = [&](std::uint32_t, NameLookup&) {
        inLookup = true;
        opened.wait();
        lookupReturned = true;
        return false;
    };
    auto service = std::make_unique<LauncherService>(hooks, FAST_POLL, ENDLESS_PAUSE);
    service->Start();
    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port));
    ASSERT_TRUE(WaitUntil([&] { return inLookup.load(); }));

    EXPECT_FALSE(service->Stop(50ms));
    auto end = std::async(std::launch::async, [&] { service.reset(); });
    EXPECT_EQ(end.wait_for(300ms), std::future_status::timeout);
    gate.set_value();
    end.get();
    EXPECT_TRUE(lookupReturned);
}

// A payload is read and dropped with the connection kept, so the command
// after it is served on the same connection; an oversized one, a refused
// peer's start and a half header end serving, and the launcher listens again
// at once (no pause).
TEST_F(LauncherServiceTest, PayloadsUnknownCodesAndRefusedStartsByTheRules) {
    struct Case {
        const char* what;
        std::uint16_t code;
        std::uint16_t length;
        bool admitted;
        bool connectionKept;
    };
    const Case cases[] = {
        {"start with 4 payload bytes", CMD_START_PLAYER, 4, true, true},
        {"unknown code with 512 bytes", 0x40F0, 512, true, true},
        {"unknown code, no payload", 0x4242, 0, true, true},
        {"release with 1 payload byte", CMD_RELEASE_PORT, 1, true, true},
        {"start with 513 announced", CMD_START_PLAYER, 513, true, false},
        {"start from a refused peer", CMD_START_PLAYER, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetServerPort(test::FreeTcpPort());
        admitted_ = c.admitted;
        starts_ = 0;
        StartService(ENDLESS_PAUSE);

        LoopbackPeer client;
        ASSERT_TRUE(client.ConnectWhenListening(port_));
        std::vector<std::uint8_t> packet = Header(c.code, c.length);
        if (c.length <= 512)
            packet.resize(packet.size() + c.length, 0x7A);
        ASSERT_TRUE(client.Send(packet));

        if (c.connectionKept) {
            EXPECT_FALSE(client.WaitClosed(300ms));
            admitted_ = true;
            ASSERT_TRUE(client.Send(Header(CMD_START_PLAYER, 0)));
            EXPECT_TRUE(client.WaitClosed(5s));
            EXPECT_EQ(starts_, 1);
        } else {
            EXPECT_TRUE(client.WaitClosed(5s));
            LoopbackPeer next;
            ASSERT_TRUE(next.ConnectWhenListening(port_, 5s));
            EXPECT_EQ(starts_, 0);
        }
        EXPECT_TRUE(service_->Stop());
        service_.reset();
    }
}

// A payload or the rest of a header that does not come in time: what came
// after it would be read from the middle of a packet, so serving ends.
TEST_F(LauncherServiceTest, AReadThatTimesOutInsideAPacketEndsServing) {
    const std::vector<std::uint8_t> start = Header(CMD_START_PLAYER, 4);
    const std::vector<std::uint8_t> cases[] = {
        {start.begin(), start.begin() + 2},  // half a header
        start,                               // no payload byte comes
        {0x00, 0x70, 0x04, 0x00, 0x7A},      // only some do
    };
    StartService(ENDLESS_PAUSE);
    for (const auto& sent : cases) {
        LoopbackPeer client;
        ASSERT_TRUE(client.ConnectWhenListening(port_));
        ASSERT_TRUE(client.Send(sent));
        EXPECT_TRUE(client.WaitClosed(15s));
    }
    EXPECT_EQ(starts_, 0);
}

TEST_F(LauncherServiceTest, HalfAHeaderFromAPeerThatLeavesEndsServing) {
    StartService(ENDLESS_PAUSE);
    LoopbackPeer quitter;
    ASSERT_TRUE(quitter.ConnectWhenListening(port_));
    ASSERT_TRUE(quitter.Send({0x00, 0x70}));
    quitter.Close();

    EXPECT_TRUE(StartThroughLauncher());
    EXPECT_EQ(starts_, 1);
}

TEST_F(LauncherServiceTest, ASilentClientHoldsTheLauncherUntilItGoes) {
    StartService(ENDLESS_PAUSE);
    LoopbackPeer silent;
    ASSERT_TRUE(silent.ConnectWhenListening(port_));
    // Sits in the listen queue behind the silent one and is never served.
    LoopbackPeer waiting;
    ASSERT_TRUE(waiting.Connect(port_));
    ASSERT_TRUE(waiting.Send(Header(CMD_START_PLAYER, 0)));

    EXPECT_FALSE(silent.WaitClosed(300ms));
    EXPECT_EQ(starts_, 0);
    silent.Close();
    // Serving ends, the listener closes, and the queued start goes with it.
    EXPECT_TRUE(waiting.WaitClosed(5s));
    EXPECT_EQ(starts_, 0);

    EXPECT_TRUE(StartThroughLauncher());
}

TEST_F(LauncherServiceTest, ListensOnlyWhileNoPlayerRunsAndOnThePortConfiguredThen) {
    playerRunning_ = true;
    StartService(ENDLESS_PAUSE);
    ASSERT_TRUE(WaitUntil([&] { return playerChecks_ >= 2; }));
    LoopbackPeer client;
    EXPECT_FALSE(client.Connect(port_));

    // Changed while the player runs: used at the next listen.
    const std::uint16_t oldPort = port_;
    SetServerPort(test::FreeTcpPort());
    playerRunning_ = false;
    ASSERT_TRUE(client.ConnectWhenListening(port_));
    LoopbackPeer other;
    EXPECT_FALSE(other.Connect(oldPort));
}

TEST_F(LauncherServiceTest, KeepsTryingWhileAnotherProgramHoldsThePort) {
    CNetSocket holder;
    ASSERT_TRUE(holder.Listen(port_));
    StartService(ENDLESS_PAUSE);
    ASSERT_TRUE(WaitUntil([&] { return portReads_ >= 2; }))
        << "a second listen after the first failed";
    holder.Close();

    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port_));
    ASSERT_TRUE(client.Send(Header(CMD_START_PLAYER, 0)));
    EXPECT_TRUE(client.WaitClosed(5s));
    EXPECT_EQ(starts_, 1);
}

// Stop wakes the loop wherever it blocks, well within the window's
// 2000 ms (Stop returns false past that).
TEST_F(LauncherServiceTest, StopEndsTheLoopFromEveryPlaceItWaits) {
    enum class Place { PlayerWait, Accept, SilentClient, ReleaseHold };
    for (Place place :
         {Place::PlayerWait, Place::Accept, Place::SilentClient, Place::ReleaseHold}) {
        SCOPED_TRACE(static_cast<int>(place));
        SetServerPort(test::FreeTcpPort());
        playerRunning_ = place == Place::PlayerWait;
        playerChecks_ = 0;
        lastPeer_ = 0;
        StartService(ENDLESS_PAUSE, PLAYER_POLL);

        LoopbackPeer client;
        if (place == Place::PlayerWait) {
            ASSERT_TRUE(WaitUntil([&] { return playerChecks_ >= 1; }));
        } else {
            ASSERT_TRUE(client.ConnectWhenListening(port_));
            if (place == Place::Accept) {
                client.Close();  // served and gone: back to Accept
                LoopbackPeer probe;
                ASSERT_TRUE(probe.ConnectWhenListening(port_));
                probe.Close();
            } else if (place == Place::ReleaseHold) {
                ASSERT_TRUE(client.Send(Header(CMD_RELEASE_PORT, 0)));
                ASSERT_TRUE(client.WaitClosed(5s));
            } else {
                // Past the peer check, the loop is reading from the client.
                ASSERT_TRUE(WaitUntil([&] { return lastPeer_ != 0; }));
            }
        }
        EXPECT_TRUE(service_->IsRunning());
        EXPECT_TRUE(service_->Stop());
        EXPECT_FALSE(service_->IsRunning());
        if (place == Place::SilentClient) {
            EXPECT_TRUE(client.WaitClosed(1s));
        }
        service_.reset();
    }
}

TEST(PeerAdmission, FollowsThePluginsSettingsAndLooksANameUpOnlyForANameRule) {
    test::IsolatedEnvironment env;
    CSettingsKey key;
    key.SetKeyPath("Software\\Oskavel\\Zorva");
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    const std::uint32_t other = htonl(0x7F000002);
    TableLookup lookup;

    key.WriteDword("ActiveSyncModeOff", 1);
    key.WriteString("RemoteHost", "127.0.0.1");
    EXPECT_TRUE(IsPeerAdmittedBySettings(loopback, lookup));
    EXPECT_FALSE(IsPeerAdmittedBySettings(other, lookup));
    EXPECT_EQ(lookup.lookups, 0) << "an address rule never reads a name";

    key.WriteString("RemoteHost", "");
    EXPECT_FALSE(IsPeerAdmittedBySettings(loopback, lookup));
    EXPECT_EQ(lookup.lookups, 0);

    key.WriteString("RemoteHost", "pocket");
    EXPECT_TRUE(IsPeerAdmittedBySettings(loopback, lookup));
    EXPECT_EQ(lookup.lookups, 2);
    EXPECT_FALSE(IsPeerAdmittedBySettings(other, lookup));
}

// The launcher's end waits for no resolver: Stop cancels the peer check's
// lookup and the loop ends within its wait.
TEST(LauncherServiceStop, CancelsAPeerCheckWaitingForTheResolver) {
    test::IsolatedEnvironment env;
    CSettingsKey key;
    key.SetKeyPath("Software\\Oskavel\\Zorva");
    key.WriteDword("ActiveSyncModeOff", 1);
    key.WriteString("RemoteHost", "pocket");
    auto lookup = std::make_shared<UnansweredLookup>();
    ServiceHooks hooks = DefaultServiceHooks();  // the real peer check
    hooks.nameLookup = lookup;
    hooks.isPlayerRunning = [] { return false; };
    hooks.startPlayer = [] {};
    const std::uint16_t port = test::FreeTcpPort();
    hooks.serverPort = [port] { return port; };
    LauncherService service(hooks, FAST_POLL, ENDLESS_PAUSE);
    service.Start();
    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port));
    ASSERT_TRUE(WaitUntil([&] { return lookup->asked.load(); }));
    EXPECT_TRUE(service.Stop());
}

}  // namespace
}  // namespace zorva
