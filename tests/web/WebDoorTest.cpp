// The web door against a browser's requests, good and bad: the real door on
// a free loopback port, a recording backend.

#include "web/WebDoor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "protocol/MessageCodes.h"
#include "tests/support/WaitUntil.h"
#include "tests/web/WebClient.h"
#include "web/WebJson.h"
#include "web/WebToken.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::Get;
using test::GetWithToken;
using test::PageClient;
using test::RawHttp;
using test::WaitUntil;

// TOKEN is the token whose verifier the door is given; WRONG is equally well formed but fails
// verification, so refusals come from the check itself, not from a format error.
constexpr const char* TOKEN = "00112233445566778899aabbccddeeff";
constexpr const char* WRONG = "ffeeddccbbaa99887766554433221100";

// Records every command with its peer under one mutex, counts StartPlayer calls, and answers the
// playlist and cover fetches with fixed bodies. The test thread reads what the door delivered.
class RecordingBackend final : public WebBackend {
public:
    // Both vectors grow together, so Peers()[i] is the sender of Commands()[i].
    void Command(const WebPeer& peer, const CommandPacket& command) override {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        peers_.push_back(peer);
    }
    void StartPlayer() override { ++starts; }
    // Answers at once through the callback; the playlist test expects exactly this body.
    void Playlist(Reply reply) override { reply({200, "application/json", R"(["a","b"])"}); }
    void Cover(Reply reply) override {
        // Replies later, from another thread, as the plug-in's feed does.
        std::thread([reply] { reply({200, "image/png", "PNG"}); }).detach();
    }
    // Copies are made under the lock, so the test can index them while the door keeps appending.
    std::vector<CommandPacket> Commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::vector<WebPeer> Peers() {
        std::lock_guard lock(mutex_);
        return peers_;
    }
    // Atomic so WaitUntil can poll it while the door increments it.
    std::atomic<int> starts{0};

private:
    std::mutex mutex_;
    std::vector<CommandPacket> commands_;
    std::vector<WebPeer> peers_;
};

class WebDoorTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free loopback port; the real one is read only after
    // WaitListening succeeds. ownNames are the host names accepted besides plain addresses.
    void Open(WebDoorLimits limits = {}) {
        WebDoorOptions options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.tokenVerifier = WebTokenVerifier(TOKEN);
        options.ownNames = {"localhost", "musikpc"};
        options.limits = limits;
        door_ = std::make_unique<WebDoor>(options, backend_);
        door_->Start();
        ASSERT_TRUE(door_->WaitListening(5s));
        port_ = door_->Port();
    }
    // Tests that never call Open leave door_ null. Members are destroyed in reverse order, so
    // door_ goes before the backend it was given.
    void TearDown() override {
        if (door_)
            door_->Stop();
    }

    RecordingBackend backend_;
    std::unique_ptr<WebDoor> door_;
    std::uint16_t port_ = 0;
};

// Only exact names are served, and "/?x=1" shows the query is ignored. Under "/api/" the missing
// token gives 401 before any route lookup, and "/api/../app.js" stays under it, so dot segments
// are not resolved. "/api" without the slash is just an unknown file.
TEST_F(WebDoorTest, ServesThePageAndItsFilesAndNothingElse) {
    Open();
    const auto page = Get(port_, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<title>Zorva</title>"), std::string::npos);
    EXPECT_NE(page.headers.at("content-security-policy").find("frame-ancestors 'none'"),
              std::string::npos);
    for (const char* file : {"/app.js", "/app.css", "/manifest.webmanifest", "/icon.svg",
                             "/icon-192.png", "/icon-512.png", "/?x=1"})
        EXPECT_EQ(Get(port_, file).status, 200) << file;
    // Path tricks reach no file: only the exact names are served.
    for (const char* trick :
         {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/app.js/../../etc/passwd",
          "//etc/passwd", "/index.html", "/APP.JS", "/app.js%00.png", "/web/app.js",
          "/:/web/app.js", "/app.js/", "/.", "/api", "/api/", "/api/../app.js"})
        EXPECT_EQ(
            Get(port_, trick).status,
            trick == std::string("/api/") || trick == std::string("/api/../app.js") ? 401 : 404)
            << trick;
}

// A missing Host counts as foreign in both HTTP versions. "MusikPC" matches an own name regardless
// of case, any IP literal is accepted, and the port in Host is not compared. A foreign Origin is
// refused even with the right token.
TEST_F(WebDoorTest, ForeignHostIsRefusedOwnNamesAndAddressesAreServed) {
    Open();
    EXPECT_EQ(Get(port_, "/", {{"Host", "evil.example:4053"}}).status, 403);
    EXPECT_EQ(RawHttp(port_, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n").status, 403);
    EXPECT_EQ(RawHttp(port_, "GET / HTTP/1.0\r\n\r\n").status, 403);
    EXPECT_EQ(Get(port_, "/", {{"Host", "MusikPC:4053"}}).status, 200);
    EXPECT_EQ(Get(port_, "/", {{"Host", "192.168.1.20:4053"}}).status, 200);
    // A cross-site script's request names its own origin.
    EXPECT_EQ(
        Get(port_, "/api/playlist",
            {{"Origin", "http://evil.example"}, {"Authorization", std::string("Bearer ") + TOKEN}})
            .status,
        403);
}

// Only "Bearer " plus the token in Authorization is accepted. The cover reply comes later from
// another thread, so the door must keep the connection open until the reply arrives.
TEST_F(WebDoorTest, ApiWantsTheTokenInTheHeader) {
    Open();
    EXPECT_EQ(Get(port_, "/api/playlist").status, 401);
    EXPECT_EQ(GetWithToken(port_, "/api/playlist", WRONG).status, 401);
    EXPECT_EQ(Get(port_, "/api/playlist", {{"Authorization", TOKEN}}).status, 401);
    // A token in the URL is not looked at.
    EXPECT_EQ(Get(port_, std::string("/api/playlist?token=") + TOKEN).status, 401);
    const auto playlist = GetWithToken(port_, "/api/playlist", TOKEN);
    EXPECT_EQ(playlist.status, 200);
    EXPECT_EQ(playlist.body, R"(["a","b"])");
    EXPECT_EQ(playlist.headers.at("cache-control"), "no-store");
    const auto cover = GetWithToken(port_, "/api/cover", TOKEN);
    EXPECT_EQ(cover.status, 200);
    EXPECT_EQ(cover.body, "PNG");
    EXPECT_EQ(GetWithToken(port_, "/api/nothing", TOKEN).status, 404);
}

// The pairing code is SVG and needs the right token too; rfind at position 0 checks that the body
// begins with "<svg".
TEST_F(WebDoorTest, PairingCodeCarriesTheAskingPagesOwnTokenAndHost) {
    Open();
    const auto code =
        Get(port_, "/api/pair",
            {{"Host", "musikpc:4053"}, {"Authorization", std::string("Bearer ") + TOKEN}});
    EXPECT_EQ(code.status, 200);
    EXPECT_EQ(code.headers.at("content-type"), "image/svg+xml");
    EXPECT_EQ(code.body.rfind("<svg", 0), 0u);
    EXPECT_EQ(GetWithToken(port_, "/api/pair", WRONG).status, 401);
}

// Nine wrong tokens get 401 and the tenth gets 429. From then on the address is blocked even for
// the right token, on the socket too: a message naming 429, nothing after it, then close code
// 4429.
TEST_F(WebDoorTest, TenWrongTokensInAMinuteBlockTheAddressEvenForTheRightOne) {
    Open();
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(GetWithToken(port_, "/api/playlist", WRONG).status, 401) << i;
    EXPECT_EQ(GetWithToken(port_, "/api/playlist", WRONG).status, 429);
    EXPECT_EQ(GetWithToken(port_, "/api/playlist", TOKEN).status, 429);
    PageClient page;
    ASSERT_TRUE(page.Open(port_));
    ASSERT_TRUE(page.Send(std::string(R"({"token":")") + TOKEN + "\"}"));
    EXPECT_TRUE(page.ReceiveContaining("429"));
    EXPECT_FALSE(page.Receive(2s));
    EXPECT_EQ(page.CloseCode(), 4429);
    // The page itself is still served.
    EXPECT_EQ(Get(port_, "/").status, 200);
}

// A 9000-byte header gets 431, a 2000-byte body gets 413, and POST to the page gets 405. A line
// without method, target and version, or a negative Content-Length, gets 400. The final GET shows
// the door still serves after all of these.
TEST_F(WebDoorTest, OversizedOrMalformedRequestsGetTheirStatus) {
    Open();
    const std::string host = "Host: 127.0.0.1\r\n";
    EXPECT_EQ(RawHttp(port_,
                      "GET / HTTP/1.1\r\n" + host + "X-Pad: " + std::string(9000, 'x') + "\r\n\r\n")
                  .status,
              431);
    EXPECT_EQ(RawHttp(port_, "POST /api/playlist HTTP/1.1\r\n" + host +
                                 "Content-Length: 2000\r\n\r\n" + std::string(2000, 'x'))
                  .status,
              413);
    EXPECT_EQ(RawHttp(port_, "POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}").status,
              405);
    EXPECT_EQ(RawHttp(port_, "GARBAGE\r\n\r\n").status, 400);
    EXPECT_EQ(RawHttp(port_, "GET / HTTP/1.1\r\n" + host + "Content-Length: -5\r\n\r\n").status,
              400);
    EXPECT_EQ(Get(port_, "/").status, 200);
}

// limits.request bounds the time to a complete request. Both a silent connection and one stalled
// mid-header are closed well within the 5 s wait.
TEST_F(WebDoorTest, IdleAndSlowConnectionsAreClosed) {
    WebDoorLimits limits;
    limits.request = 300ms;
    Open(limits);
    const int idle = test::ConnectTcp(port_);
    ASSERT_GE(idle, 0);
    const int slow = test::ConnectTcp(port_);
    ASSERT_GE(slow, 0);
    // Half a request, and then nothing more.
    const std::string half = "GET / HTTP/1.1\r\nHo";
    ASSERT_EQ(::write(slow, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    EXPECT_TRUE(test::ClosedByPeer(idle, 5s));
    EXPECT_TRUE(test::ClosedByPeer(slow, 5s));
    ::close(idle);
    ::close(slow);
}

// The status was published before pairing yet still arrives, so a newly paired page gets the
// latest status. startPlayer calls StartPlayer instead of producing a packet, hence two commands
// and one start. The peer port is the client's own, nonzero.
TEST_F(WebDoorTest, APairedPageGetsTheStatusAndItsCommandsReachTheBackend) {
    Open();
    door_->Publish(R"({"type":"status","player":true,"title":"Eins"})");
    PageClient page;
    ASSERT_TRUE(page.Pair(port_, TOKEN));
    EXPECT_TRUE(page.ReceiveContaining("Eins"));
    EXPECT_TRUE(WaitUntil([&] { return door_->Sockets() == 1; }));
    ASSERT_TRUE(page.Send(R"({"cmd":"volume","value":200})"));
    ASSERT_TRUE(page.Send(R"({"cmd":"jump","value":4})"));
    ASSERT_TRUE(page.Send(R"({"cmd":"startPlayer"})"));
    ASSERT_TRUE(WaitUntil([&] { return backend_.Commands().size() == 2 && backend_.starts == 1; }));
    EXPECT_EQ(backend_.Commands()[0].code, CMD_SET_VOLUME);
    EXPECT_EQ(backend_.Commands()[0].argument, 200u);
    EXPECT_EQ(backend_.Commands()[1].code, CMD_PLAY_ENTRY);
    EXPECT_EQ(backend_.Peers()[0].address, "127.0.0.1");
    EXPECT_NE(backend_.Peers()[0].port, 0);
    door_->Publish(R"({"type":"status","player":true,"title":"Zwei"})");
    EXPECT_TRUE(page.ReceiveContaining("Zwei"));
}

// One Publish reaches all three paired pages.
TEST_F(WebDoorTest, EveryPageGetsEveryChange) {
    Open();
    std::vector<std::unique_ptr<PageClient>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(std::make_unique<PageClient>());
        ASSERT_TRUE(pages.back()->Pair(port_, TOKEN));
    }
    door_->Publish(R"({"type":"status","title":"Alle"})");
    for (auto& page : pages)
        EXPECT_TRUE(page->ReceiveContaining("Alle"));
}

// A wrong token, or a command before any token, closes with 4401; malformed JSON or a non-object
// closes with 1007. The loop drains messages until Receive gives nullopt, so the close code is
// read after the close arrived.
TEST_F(WebDoorTest, SocketWithoutTheRightTokenIsClosed) {
    Open();
    struct Case {
        std::string first;
        int closeCode;
    };
    const Case cases[] = {
        {std::string(R"({"token":")") + WRONG + "\"}", 4401},
        {R"({"cmd":"play"})", 4401},  // a command before the token
        {R"({"token":)", 1007},       // malformed
        {"[1,2,3]", 1007},
    };
    for (const Case& c : cases) {
        PageClient page;
        ASSERT_TRUE(page.Open(port_));
        ASSERT_TRUE(page.Send(c.first));
        while (page.Receive(2s)) {
        }
        EXPECT_EQ(page.CloseCode(), c.closeCode) << c.first;
    }
    EXPECT_TRUE(backend_.Commands().empty());
}

// With the default Host, a foreign Origin is refused with 403, and so is a foreign Host. An own
// name is accepted with the default loopback origin.
TEST_F(WebDoorTest, SocketMustComeFromTheDoorsOwnPageAndName) {
    Open();
    PageClient foreignOrigin;
    EXPECT_FALSE(foreignOrigin.Open(port_, "", "http://evil.example"));
    EXPECT_EQ(foreignOrigin.Refused(), 403);
    PageClient foreignHost;
    EXPECT_FALSE(foreignHost.Open(port_, "evil.example:4053", "http://evil.example:4053"));
    EXPECT_EQ(foreignHost.Refused(), 403);
    PageClient ownName;
    EXPECT_TRUE(ownName.Open(port_, "musikpc:4053"));
}

// A message over the door's size limit closes only that socket with 1009 and is not passed to the
// backend. The other paired page keeps receiving publishes.
TEST_F(WebDoorTest, OversizedMessageClosesTheSocketAndOthersStay) {
    Open();
    PageClient other;
    ASSERT_TRUE(other.Pair(port_, TOKEN));
    PageClient page;
    ASSERT_TRUE(page.Pair(port_, TOKEN));
    ASSERT_TRUE(page.Send(R"({"cmd":"play","pad":")" + std::string(2000, 'x') + "\"}"));
    while (page.Receive(2s)) {
    }
    EXPECT_EQ(page.CloseCode(), 1009);  // too big
    EXPECT_TRUE(backend_.Commands().empty());
    door_->Publish(R"({"type":"status","title":"Noch da"})");
    EXPECT_TRUE(other.ReceiveContaining("Noch da"));
}

// limits.hello bounds the wait for the token; a silent socket is closed with 1008 within the 5 s
// Receive.
TEST_F(WebDoorTest, SocketThatSendsNoTokenIsClosed) {
    WebDoorLimits limits;
    limits.hello = 300ms;
    Open(limits);
    PageClient page;
    ASSERT_TRUE(page.Open(port_));
    EXPECT_FALSE(page.Receive(5s));
    EXPECT_EQ(page.CloseCode(), 1008);
}

// With MAX_PAGES paired, the next upgrade is refused with 503 before any token. Dropping one
// client frees a slot; WaitUntil retries because the door sees the close only after a while.
TEST_F(WebDoorTest, SixteenPagesAtOnceAndTheSeventeenthIsTurnedAway) {
    Open();
    std::vector<std::unique_ptr<PageClient>> pages;
    for (std::size_t i = 0; i < MAX_PAGES; ++i) {
        pages.push_back(std::make_unique<PageClient>());
        ASSERT_TRUE(pages.back()->Pair(port_, TOKEN)) << i;
    }
    PageClient seventeenth;
    EXPECT_FALSE(seventeenth.Open(port_));
    EXPECT_EQ(seventeenth.Refused(), 503);
    pages.pop_back();
    EXPECT_TRUE(WaitUntil([&] {
        PageClient again;
        return again.Pair(port_, TOKEN);
    }));
}

// With 32 allowed connections, most of the 200 connects exceed the limit, and the newest is closed
// at once. The paired page keeps getting publishes, and closing the flood lets the page be served
// again.
TEST_F(WebDoorTest, AFloodOfConnectionsIsCutOffAndPairedPagesKeepWorking) {
    WebDoorLimits limits;
    limits.connections = 32;
    Open(limits);
    PageClient page;
    ASSERT_TRUE(page.Pair(port_, TOKEN));
    std::vector<int> flood;
    for (int i = 0; i < 200; ++i) {
        const int descriptor = test::ConnectTcp(port_);
        if (descriptor >= 0)
            flood.push_back(descriptor);
    }
    // Past the limit the door closes what it accepts at once.
    EXPECT_TRUE(test::ClosedByPeer(flood.back(), 5s));
    door_->Publish(R"({"type":"status","title":"Trotzdem"})");
    EXPECT_TRUE(page.ReceiveContaining("Trotzdem"));
    for (const int descriptor : flood)
        ::close(descriptor);
    EXPECT_TRUE(WaitUntil([&] { return Get(port_, "/").status == 200; }));
}

// About 400 × 64 KiB, roughly 25 MiB, is published. The reader must still see n = 399, so the door
// keeps only the newest undelivered record per page instead of queueing them all. The trailing
// comma in the search pins the whole number.
TEST_F(WebDoorTest, APageThatDoesNotReadGetsOnlyTheNewestRecordAndDoesNotHoldOthers) {
    WebDoorLimits limits;
    // Long enough for the reader, which answers pings only while it reads,
    // to start reading after the burst even on a slow build.
    limits.socketIdle = 3s;
    Open(limits);
    PageClient sleeper;
    ASSERT_TRUE(sleeper.Pair(port_, TOKEN));
    PageClient reader;
    ASSERT_TRUE(reader.Pair(port_, TOKEN));
    // Far more than the socket buffers hold, if they were all kept.
    const std::string pad(64 * 1024, 'x');
    std::vector<std::string> records;
    for (int i = 0; i < 400; ++i)
        records.push_back(R"({"type":"status","n":)" + std::to_string(i) + R"(,"pad":")" + pad +
                          "\"}");
    // The moved-from strings are not used again.
    for (std::string& record : records)
        door_->Publish(std::move(record));
    EXPECT_TRUE(reader.ReceiveContaining("\"n\":399,", 20s));
    // The sleeper answers no pings and is let go (the reader, which stops
    // reading here, may follow it).
    EXPECT_TRUE(WaitUntil([&] { return door_->Sockets() < 2; }, 20s));
}

// The second door retries binding the taken port only until bindLimit (300 ms), then gives up and
// is not listening.
TEST(WebDoor, APortThatStaysTakenIsGivenUpAfterTheBindLimit) {
    RecordingBackend backend;
    WebDoorOptions first;
    first.bindAddress = "127.0.0.1";
    first.port = 0;
    WebDoor holder(first, backend);
    holder.Start();
    ASSERT_TRUE(holder.WaitListening(5s));
    WebDoorOptions second = first;
    second.port = holder.Port();
    second.bindLimit = 300ms;
    WebDoor late(second, backend);
    late.Start();
    EXPECT_FALSE(late.WaitListening(5s));
    EXPECT_FALSE(late.IsListening());
}

// The holder is destroyed after the second door starts, freeing the port while that door is still
// retrying within its 10 s bindLimit; unique_ptr allows that mid-test release.
TEST(WebDoor, APortLetGoWithinTheBindLimitIsTaken) {
    RecordingBackend backend;
    WebDoorOptions first;
    first.bindAddress = "127.0.0.1";
    first.port = 0;
    auto holder = std::make_unique<WebDoor>(first, backend);
    holder->Start();
    ASSERT_TRUE(holder->WaitListening(5s));
    WebDoorOptions second = first;
    second.port = holder->Port();
    second.bindLimit = 10s;
    WebDoor next(second, backend);
    next.Start();
    holder.reset();
    EXPECT_TRUE(next.WaitListening(10s));
}

}  // namespace
}  // namespace zorva
