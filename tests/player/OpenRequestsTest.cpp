/*
 * Covers the open-request message and the local-socket channel that carries it. EncodeOpenRequest
 * turns a list of paths into bytes, and DecodeOpenRequest gives the list back or nullopt. An
 * OpenRequestServer listening on a socket path emits OpenRequested once for each accepted message.
 * HandToRunningPlayer is the sending side, as a second start would use it. The tests check that
 * lists round-trip byte for byte, that malformed bytes are refused, that relative paths arrive
 * absolute, that bad or oversized messages are dropped without blocking later ones, and that
 * handing over fails when no one listens.
 */
#include "player/OpenRequests.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <filesystem>

#include "PlayerTestSupport.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;

TEST(OpenRequest, PathsGoThroughByteForByte) {
    // The lists include an empty one, a newline inside a name and a lone byte above 0x7F that is
    // not valid UTF-8, so the format can rely on neither line breaks nor a text encoding.
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"/music/a.wav"},
        {"/music/line\nbreak.wav", "/music/caf\xE9.wav", "/music/Grüße"},
    };
    for (const auto& list : lists)
        EXPECT_EQ(DecodeOpenRequest(EncodeOpenRequest(list)), list);
}

TEST(OpenRequest, WhatIsNoRequestIsRefused) {
    const QByteArray refused[] = {
        "",
        "zorva-player open",
        "something else\n/music/a.wav",
        QByteArray("zorva-player open\n/music/a.wav", 30),  // no end to the path
        QByteArray("zorva-player open\n\0", 19),            // an empty path
    };
    for (const QByteArray& bytes : refused)
        EXPECT_EQ(DecodeOpenRequest(bytes), std::nullopt) << bytes.toStdString();
}

class OpenRequestServerTest : public testing::Test {
protected:
    void SetUp() override {
        // The socket lives in the temp dir, so each test gets its own path.
        ASSERT_TRUE(server_.Listen(socket_));
        QObject::connect(
            &server_, &OpenRequestServer::OpenRequested,
            [this](const std::vector<std::string>& sources) { received_.push_back(sources); });
    }

    // dir_ must precede socket_ because socket_'s path is built from it.
    test::TempDir dir_;
    const std::string socket_ = dir_.File("player-open");
    OpenRequestServer server_;
    std::vector<std::vector<std::string>> received_;
};

TEST_F(OpenRequestServerTest, ASecondStartsFilesArriveMadeAbsolute) {
    const fs::path before = fs::current_path();
    // The working directory is changed only around the call, because relative paths are resolved
    // against it when sent. It is restored before the ASSERT so a failure cannot leave it changed.
    fs::current_path(dir_.Path());
    const bool sent = HandToRunningPlayer({"a.wav", "sub/../b.wav", "/abs/c.wav"}, socket_);
    fs::current_path(before);
    ASSERT_TRUE(sent);
    // An empty list is still a valid request and arrives as an empty vector.
    ASSERT_TRUE(HandToRunningPlayer({}, socket_));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return received_.size() == 2; }));
    // The expected prefix is normalized too, since "sub/../b.wav" must arrive as here + "/b.wav".
    const std::string here = fs::path(dir_.Path()).lexically_normal().string();
    EXPECT_EQ(received_[0],
              (std::vector<std::string>{here + "/a.wav", here + "/b.wav", "/abs/c.wav"}));
    EXPECT_TRUE(received_[1].empty()) << "no files: come to the front";
}

TEST_F(OpenRequestServerTest, AnOversizedOrBrokenRequestIsDropped) {
    for (const QByteArray& bytes :
         {QByteArray("zorva-player open\n") + QByteArray(OPEN_REQUEST_LIMIT, 'x') + '\0',
          QByteArray("not a request\n")}) {
        QLocalSocket peer;
        peer.connectToServer(QString::fromStdString(socket_));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(bytes);
        // The server may drop an oversized one before all of it is written.
        while (peer.bytesToWrite() > 0 && peer.state() == QLocalSocket::ConnectedState)
            test::ProcessEventsUntil([&] { return peer.bytesToWrite() == 0; },
                                     std::chrono::milliseconds(100));
        peer.disconnectFromServer();
    }
    // A good request afterwards shows the server still accepts connections and that the dropped
    // messages left nothing behind.
    ASSERT_TRUE(HandToRunningPlayer({"/after.wav"}, socket_));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !received_.empty(); }));
    EXPECT_EQ(received_, (std::vector<std::vector<std::string>>{{"/after.wav"}}))
        << "only the good request counts";
}

TEST(OpenRequestHandOver, FailsWhenNoPlayerListens) {
    test::TempDir dir;
    EXPECT_FALSE(HandToRunningPlayer({"/a.wav"}, dir.File("player-open")));
    // Both a socket path with no listener and an empty path must give false.
    EXPECT_FALSE(HandToRunningPlayer({"/a.wav"}, ""));
}

}  // namespace
}  // namespace zorva
