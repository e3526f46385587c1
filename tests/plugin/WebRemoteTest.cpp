// The web remote inside the plug-in: started by the server start when it is
// switched on and paired, commands through the native dispatch, the status
// pushed on every change, the playlist from the stream's entries.

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "ServerFixture.h"
#include "protocol/AnsiText.h"
#include "protocol/MessageCodes.h"
#include "protocol/StatusRecord.h"
#include "tests/support/TestWorld.h"
#include "tests/web/WebClient.h"
#include "tools/sample-audio/SampleAudio.h"
#include "web/WebSettings.h"
#include "web/WebToken.h"

namespace zorva::test {
namespace {

using namespace std::chrono_literals;

// Tests store only this token's verifier and pair by the token itself, and a different token must
// get 401.
constexpr const char* TOKEN = "00112233445566778899aabbccddeeff";

// Text that does not parse gives an empty object, so the status predicates fail instead of
// crashing.
QJsonObject Json(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

class WebRemoteTest : public ServerFixture {
protected:
    WebRemoteTest() {
        // The fast 50 ms status poll lets player changes reach pages quickly.
        statusPoll = 50ms;
        window.AnswerIpc(IPC_GETLISTLENGTH, 3);
        window.AnswerIpc(IPC_GETLISTPOS, 1);
        window.AnswerIpc(IPC_ISPLAYING, PLAYSTATE_PLAYING);
        window.SetText(IPC_GETPLAYLISTFILE, 1, "/musik/zwei.mp3");
        window.SetMetadata("TITLE", "Zwei");
        // The artist is set as single-byte text, and the JSON must carry it as UTF-8, which is
        // checked against "Künstler".
        window.SetMetadata("ARTIST", "K\xFCnstler");
    }
    // An empty verifier stands for "switched on but never paired".
    void SwitchOn(bool enabled = true, const std::string& verifier = WebTokenVerifier(TOKEN)) {
        ASSERT_TRUE(WritePluginSettings(port, "127.0.0.1"));
        ASSERT_TRUE(WriteWebSettings({enabled, webPort, verifier}));
    }
    std::optional<QJsonObject> AwaitStatus(PageClient& page,
                                           const std::function<bool(const QJsonObject&)>& wanted,
                                           std::chrono::milliseconds limit = 10s) {
        // Each message containing "status" is read with the remaining time, rounded up so a
        // sub-millisecond rest does not become 0. Records that fail the predicate are skipped, and
        // a receive failure or the deadline gives nullopt.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto message = page.ReceiveContaining(
                "\"status\"", std::chrono::ceil<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now()));
            if (!message)
                return std::nullopt;
            const QJsonObject status = Json(*message);
            if (wanted(status))
                return status;
        }
        return std::nullopt;
    }

    // Each test takes its own free web port.
    std::uint16_t webPort = FreeTcpPort();
};

TEST_F(WebRemoteTest, OpensOnlyWhenSwitchedOnAndPaired) {
    SwitchOn(true, "");  // on, but never paired
    // This app starts without a verifier, so no web remote is created.
    Start();
    EXPECT_EQ(app->Web(), nullptr);
    SwitchOn(false);
    Start();
    EXPECT_EQ(app->Web(), nullptr);
    SwitchOn(true);
    Start();
    ASSERT_NE(app->Web(), nullptr);
    // Door() returns a const reference while WaitListening is not const, which is why the cast is
    // needed.
    EXPECT_TRUE(const_cast<WebDoor&>(app->Web()->Door()).WaitListening(10s));
    EXPECT_EQ(Get(webPort, "/").status, 200);
    StopApp();
    // After StopApp the web port refuses connections, so ConnectTcp returns −1.
    EXPECT_EQ(ConnectTcp(webPort), -1);
}

TEST_F(WebRemoteTest, RunsBesideTheNativeServerAndWithoutIt) {
    // An empty allowed host leaves the native server thread unstarted, yet the web remote still
    // runs.
    ASSERT_TRUE(WritePluginSettings(port, ""));  // no native server
    ASSERT_TRUE(WriteWebSettings({true, webPort, WebTokenVerifier(TOKEN)}));
    Start();
    EXPECT_FALSE(app->ServerThreadStarted());
    PageClient page;
    // Pairing is retried until the web listener is up.
    ASSERT_TRUE(WaitUntil([&] { return page.Pair(webPort, TOKEN); }));
    EXPECT_TRUE(AwaitStatus(page, [](const QJsonObject& s) { return s["title"] == "Zwei"; }));
}

TEST_F(WebRemoteTest, APairedPageSeesTheStatusAndDrivesThePlayerThroughTheNativeDispatch) {
    SwitchOn();
    Start();
    LoopbackPeer native;
    ASSERT_TRUE(ConnectGreeted(native));
    PageClient page;
    ASSERT_TRUE(WaitUntil([&] { return page.Pair(webPort, TOKEN); }));
    // Early records are skipped until one carries the fake player's title.
    const auto first = AwaitStatus(page, [](const QJsonObject& s) { return s["title"] == "Zwei"; });
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["artist"].toString(), QString::fromUtf8("Künstler"));
    EXPECT_EQ((*first)["file"].toString(), "/musik/zwei.mp3");
    EXPECT_EQ((*first)["index"].toInt(), 1);
    EXPECT_EQ((*first)["count"].toInt(), 3);

    ASSERT_TRUE(page.Send(R"({"cmd":"pause"})"));
    ASSERT_TRUE(page.Send(R"({"cmd":"volume","value":128})"));
    ASSERT_TRUE(page.Send(R"({"cmd":"jump","value":2})"));
    // The jump is the last of the three commands, so the test waits for it and then counts the
    // pause and the volume.
    ASSERT_TRUE(WaitUntil([&] { return window.CountOf(Ipc(IPC_SETPLAYLISTPOS, 2)) == 1; }));
    EXPECT_EQ(window.CountOf(Command(PLAYER_CMD_PAUSE)), 1u);
    EXPECT_EQ(window.CountOf(Ipc(IPC_SETVOLUME, 128)), 1u);
    // The native client goes on beside the page.
    EXPECT_TRUE(native.SendCommand(CMD_STOP));
    EXPECT_TRUE(WaitUntil([&] { return window.CountOf(Command(PLAYER_CMD_STOP)) == 1; }));
}

TEST_F(WebRemoteTest, AChangeInThePlayerReachesEveryPage) {
    SwitchOn();
    Start();
    PageClient first;
    PageClient second;
    ASSERT_TRUE(WaitUntil([&] { return first.Pair(webPort, TOKEN); }));
    ASSERT_TRUE(second.Pair(webPort, TOKEN));
    window.AnswerIpc(IPC_ISPLAYING, PLAYSTATE_PAUSED);
    window.SetMetadata("TITLE", "Anders");
    for (PageClient* page : {&first, &second}) {
        // The fake host does not tell: the poll finds it, well before the
        // 9.5 s beat that would show any change.
        const auto status = AwaitStatus(
            *page, [](const QJsonObject& s) { return s["title"] == "Anders"; }, 5s);
        ASSERT_TRUE(status);
        EXPECT_EQ((*status)["state"].toInt(), PLAYSTATE_PAUSED);
    }
}

TEST_F(WebRemoteTest, AHostThatTellsWakesTheFeedAtEachChangeAndIsNotPolledMeanwhile) {
    window.TellChanges();
    // The statusPoll setting is pushed out to an hour, so this test runs only on told changes.
    statusPoll = 1h;  // only a told change can bring a record
    // The IPC callback reads positionMs from the server's side while the test writes it, so the
    // value is atomic.
    std::atomic<std::intptr_t> positionMs{30'000};
    window.OnIpc(IPC_GETOUTPUTTIME, [&](std::uintptr_t which) {
        return which == 0 ? positionMs.load() : std::intptr_t{240};
    });
    window.AnswerIpc(IPC_ISPLAYING, PLAYSTATE_PAUSED);
    ASSERT_TRUE(WritePluginSettings(port, ""));  // no native server: the feed's is the one watch
    ASSERT_TRUE(WriteWebSettings({true, webPort, WebTokenVerifier(TOKEN)}));
    Start();
    PageClient page;
    ASSERT_TRUE(WaitUntil([&] { return page.Pair(webPort, TOKEN); }));
    ASSERT_TRUE(AwaitStatus(page, [](const QJsonObject& s) { return s["title"] == "Zwei"; }));
    // Exactly one watch must be in place before the quiet stretch is measured.
    ASSERT_TRUE(WaitUntil([&] { return window.Watches() == 1; }));

    // The number of video-state queries serves as the number of polls.
    const auto polls = [&] { return window.CountOf(Ipc(IPC_IS_PLAYING_VIDEO)); };
    const std::size_t asleep = polls();
    {
        // A receive that times out ends its socket: a page of its own listens.
        PageClient quiet;
        ASSERT_TRUE(quiet.Pair(webPort, TOKEN));
        ASSERT_TRUE(quiet.ReceiveContaining("\"status\""));  // the last record, at pairing
        // For 700 ms with no change, no record may arrive.
        EXPECT_FALSE(quiet.Receive(700ms)) << "a record without a change";
    }
    EXPECT_EQ(polls(), asleep) << "polled without a change";

    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<bool(const QJsonObject&)> shows;
    };
    const Step steps[] = {
        {"title", [&] { window.SetMetadata("TITLE", "Anders"); },
         [](const QJsonObject& s) { return s["title"] == "Anders"; }},
        // Paused, the position alone moved: a seek made elsewhere.
        {"seek", [&] { positionMs = 200'000; },
         [](const QJsonObject& s) { return s["position"] == 200; }},
    };
    for (const Step& step : steps) {
        // Each step makes a change and then tells it, and the page must see it well before the 9.5
        // s beat.
        step.change();
        window.TellChange();
        // Well before the 9.5 s beat, which would show any change.
        EXPECT_TRUE(AwaitStatus(page, step.shows, 5s)) << step.what;
    }

    StopApp();
    // StopApp must remove the feed's watch from the host.
    EXPECT_EQ(window.Watches(), 0u) << "still watched after the server stop";
}

TEST_F(WebRemoteTest, ThePlaylistIsTheStreamsEntries) {
    window.SetText(IPC_GETPLAYLISTTITLE, 0, "Eins");
    window.SetText(IPC_GETPLAYLISTTITLE, 1, "Zw\xF6lf");
    // A 3000-character title is cut to MAX_PLAYLIST_ENTRY characters in the list.
    window.SetText(IPC_GETPLAYLISTTITLE, 2, std::string(3000, 'x'));
    SwitchOn();
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Get(webPort, "/").status == 200; }));
    const auto answer = GetWithToken(webPort, "/api/playlist", TOKEN);
    ASSERT_EQ(answer.status, 200);
    const QJsonArray titles =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).array();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0].toString(), "Eins");
    EXPECT_EQ(titles[1].toString(), QString::fromUtf8("Zwölf"));
    EXPECT_EQ(titles[2].toString().size(), MAX_PLAYLIST_ENTRY);
    // A different token gets 401.
    EXPECT_EQ(GetWithToken(webPort, "/api/playlist", "ffeeddccbbaa99887766554433221100").status,
              401);
}

// The folder and file names hold characters that the single-byte code page cannot represent. The
// player reports the lossy name, yet the cover next to the file must still be served.
TEST_F(WebRemoteTest, TheCoverOfAnEntryWhoseNameWindows1252CannotHold) {
    TempDir music;
    std::filesystem::create_directory(music.File("Bänd ★"));
    const std::string song = music.File("Bänd ★/Lied ǅ.wav");
    ASSERT_TRUE(WriteWav(song));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(music.File("Bänd ★/cover.jpg")), "JPEG"));
    window.SetText(IPC_GETPLAYLISTFILE, 1, Utf8ToAnsi(song));  // "Bänd ?/Lied ?.wav"
    SwitchOn();
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Get(webPort, "/").status == 200; }));
    const auto answer = GetWithToken(webPort, "/api/cover", TOKEN);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.at("content-type"), "image/jpeg");
    // The returned image is 40×30, which shows it is the picture saved beside the song.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(answer.body)).size(), QSize(40, 30));
}

TEST_F(WebRemoteTest, ShutdownFromAPageNamesThePageInTheNotice) {
    // The page's address resolves to "telefon.lan", so the notice must name the page by that name.
    lookup.ConfirmedName("127.0.0.1", "telefon.lan");
    SwitchOn();
    Start();
    PageClient page;
    ASSERT_TRUE(WaitUntil([&] { return page.Pair(webPort, TOKEN); }));
    ASSERT_TRUE(page.Send(R"({"cmd":"restartPc","startPlayer":false})"));
    ASSERT_TRUE(WaitUntil([&] { return power->Requests().size() == 1; }));
    const auto request = power->Requests()[0];
    EXPECT_TRUE(request.restart);
    // The port after the name varies, so only the start of the notice and the restart wording are
    // checked.
    EXPECT_EQ(request.notice.rfind("Der Winamp-Zorva Client telefon.lan:", 0), 0u)
        << request.notice;
    EXPECT_NE(request.notice.find("hat den Befehl zum Neu starten des PCs gegeben."),
              std::string::npos);
}

}  // namespace
}  // namespace zorva::test
