// The launcher's web door: open while the player is down and the web remote
// is on, closed while the player runs, and a paired page's start request
// starts the player and gives the port up.

#include "launcher/LauncherWebDoor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "tests/support/TestWorld.h"
#include "tests/web/WebClient.h"
#include "web/WebToken.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

// The pairing token used throughout; every fixture verifier is built from it, and
// FollowsTheSettings swaps in a different one to unpair pages.
constexpr const char* TOKEN = "00112233445566778899aabbccddeeff";

// settings_ is the one source the door reads its settings from, guarded by mutex_ because the door
// reads it on its own thread while a test may Change it.
class LauncherWebDoorTest : public ::testing::Test {
protected:
    // The door starts switched on, on a port free at construction, with the verifier for TOKEN;
    // the first field is the on/off switch, as FollowsTheSettings shows by passing false.
    LauncherWebDoorTest() { settings_ = {true, test::FreeTcpPort(), WebTokenVerifier(TOKEN)}; }
    // The door polls every 20 ms; `hold` defaults to 300 ms, and the start test passes 10 s so the
    // door stays closed for the whole time it checks.
    std::unique_ptr<LauncherWebDoor> Start(std::chrono::milliseconds hold = 300ms) {
        LauncherWebHooks hooks;
        hooks.isPlayerRunning = [this] { return playerRuns_.load(); };
        hooks.startPlayer = [this] { ++starts_; };
        // The copy is made under the lock, so a concurrent Change never hands the door a
        // half-replaced value.
        hooks.readSettings = [this] {
            std::lock_guard lock(mutex_);
            return settings_;
        };
        // Bound to loopback only, where every client in these tests connects.
        hooks.bindAddress = "127.0.0.1";
        auto door = std::make_unique<LauncherWebDoor>(hooks, 20ms, hold);
        door->Start();
        return door;
    }
    void Change(WebSettings settings) {
        std::lock_guard lock(mutex_);
        settings_ = std::move(settings);
    }
    std::uint16_t Port() {
        std::lock_guard lock(mutex_);
        return settings_.port;
    }

    std::atomic<bool> playerRuns_{false};
    std::atomic<int> starts_{0};
    std::mutex mutex_;
    WebSettings settings_;
};

TEST_F(LauncherWebDoorTest, ThePageSaysThePlayerIsDownAndOffersTheStart) {
    auto door = Start();
    ASSERT_TRUE(WaitUntil([&] { return door->IsOpen(); }));
    EXPECT_EQ(test::Get(Port(), "/").status, 200);
    // Even with the right token, the playlist API answers 503 from the launcher.
    EXPECT_EQ(test::GetWithToken(Port(), "/api/playlist", TOKEN).status, 503);
    test::PageClient page;
    ASSERT_TRUE(page.Open(Port()));
    // The token goes as the page's first message; the replies name the launcher as the server and
    // report the player as down.
    ASSERT_TRUE(page.Send(std::string(R"({"token":")") + TOKEN + "\"}"));
    EXPECT_TRUE(page.ReceiveContaining(R"("server":"launcher")"));
    EXPECT_TRUE(page.ReceiveContaining(R"("player":false)"));
}

TEST_F(LauncherWebDoorTest, APairedStartRequestStartsThePlayerAndGivesThePortUp) {
    auto door = Start(10s);
    ASSERT_TRUE(WaitUntil([&] { return door->IsOpen(); }));
    // An unpaired page's start request must not count: starts_ reaching and staying at 1 shows
    // that only the paired page's request started the player.
    test::PageClient stranger;
    ASSERT_TRUE(stranger.Open(Port()));
    ASSERT_TRUE(stranger.Send(R"({"cmd":"startPlayer"})"));
    test::PageClient page;
    ASSERT_TRUE(page.Pair(Port(), TOKEN));
    ASSERT_TRUE(page.Send(R"({"cmd":"startPlayer"})"));
    ASSERT_TRUE(WaitUntil([&] { return starts_ == 1; }));
    // Giving the port up means both that the door reports closed and that a plain TCP connect to
    // the port fails.
    EXPECT_TRUE(WaitUntil([&] { return !door->IsOpen() && test::ConnectTcp(Port()) == -1; }));
    // Held for the plug-in even though no player has come yet.
    EXPECT_FALSE(door->IsOpen());
    EXPECT_EQ(starts_, 1);
}

TEST_F(LauncherWebDoorTest, ClosedWhileThePlayerRunsAndOpenAgainWhenItGoes) {
    auto door = Start();
    ASSERT_TRUE(WaitUntil([&] { return door->IsOpen(); }));
    playerRuns_ = true;
    ASSERT_TRUE(WaitUntil([&] { return !door->IsOpen(); }));
    // ConnectTcp returns -1 when nothing accepts; a descriptor it did return is closed so the
    // failed check leaks nothing.
    const int probe = test::ConnectTcp(Port());
    EXPECT_EQ(probe, -1);
    if (probe >= 0)
        ::close(probe);
    playerRuns_ = false;
    EXPECT_TRUE(WaitUntil([&] { return door->IsOpen(); }));
}

TEST_F(LauncherWebDoorTest, FollowsTheSettings) {
    Change({false, Port(), WebTokenVerifier(TOKEN)});
    auto door = Start();
    // Switched off: not opened within many polls.
    EXPECT_FALSE(WaitUntil([&] { return door->IsOpen(); }, 300ms));
    const std::uint16_t moved = test::FreeTcpPort();
    Change({true, moved, WebTokenVerifier(TOKEN)});
    ASSERT_TRUE(WaitUntil([&] { return door->IsOpen() && test::Get(moved, "/").status == 200; }));
    Change({true, moved, WebTokenVerifier("ffeeddccbbaa99887766554433221100")});
    // A new token unpairs the pages at once.
    EXPECT_TRUE(WaitUntil([&] {
        test::PageClient page;
        // Each try opens a fresh page, since the new verifier may not be read yet; the loop ends
        // once the old token is answered with 401.
        return page.Open(moved) && page.Send(std::string(R"({"token":")") + TOKEN + "\"}") &&
               page.ReceiveContaining("401", 2s).has_value();
    }));
}

TEST_F(LauncherWebDoorTest, APortHeldByAnotherIsTriedAgain) {
    // The blocker listens on the same loopback address and port without address reuse, so the
    // door's own bind fails until it is closed.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    auto door = Start();
    EXPECT_FALSE(WaitUntil([&] { return door->IsOpen(); }, 300ms));
    ::close(blocker);
    EXPECT_TRUE(WaitUntil([&] { return door->IsOpen(); }));
}

}  // namespace
}  // namespace zorva
