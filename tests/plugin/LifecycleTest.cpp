// Start and stop of the server: settings, first run, the launcher hand-over,
// the start-entry clean-up, the config entry, and ending the threads.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "ServerFixture.h"
#include "common/SqliteHandle.h"
#include "platform/StartEntry.h"
#include "plugin/SocketLayer.h"
#include "tests/support/StoreLock.h"

namespace zorva::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Measures the action on the steady clock, truncated to whole milliseconds; the tests use it to
// bound how long Quit takes.
std::chrono::milliseconds TimeOf(const std::function<void()>& action) {
    const auto start = SteadyClock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

// Listens on 127.0.0.1:port like a launcher and keeps what the first
// connection sends.
class FakeLauncher {
public:
    // If bind or listen fails, Listening is false and no thread starts, so Received then returns
    // nothing.
    explicit FakeLauncher(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 4) == 0;
        if (listening_)
            thread_ = std::thread([this] {
                // Only one connection is taken. A failed accept, as when the destructor shuts the
                // socket down before anyone connected, ends the thread with nothing received.
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0)
                    return;
                std::uint8_t buffer[16];
                ssize_t n = 0;
                // Reads in 16-byte chunks until the peer closes or recv fails, so the whole
                // request is kept however it was split.
                while ((n = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
                    received_.insert(received_.end(), buffer, buffer + n);
                ::close(connection);
            });
    }
    // Shutdown comes first so that a thread still in accept returns, then the join, and only then
    // the close, so the thread never uses a closed descriptor.
    ~FakeLauncher() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    bool Listening() const { return listening_; }
    // Everything the one connection carried; call after it has ended.
    Bytes Received() {
        // Joining means this blocks until the connection has ended; after the join, received_ is
        // no longer written by the thread.
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    int fd_ = -1;
    bool listening_ = false;
    std::thread thread_;
    Bytes received_;
};

// Another program on the port: listens on `address`, accepts whatever
// comes and either keeps each connection open without a word or closes it
// at once. Counts the connections.
class PortSquatter {
public:
    PortSquatter(const char* address, std::uint16_t port, bool closeEach) : closeEach_(closeEach) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = ::inet_addr(address);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
                     ::listen(fd_, 64) == 0;
        if (listening_)
            thread_ = std::thread([this] { Serve(); });
    }
    ~PortSquatter() {
        // Serve polls in 20 ms steps, so it sees stop_ within about one step and the join returns.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        // held_ is touched only after the join, because until then it belongs to the serving
        // thread.
        for (const int held : held_)
            ::close(held);
        ::close(fd_);
    }
    bool Listening() const { return listening_; }
    int Connections() const { return connections_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd ready{fd_, POLLIN, 0};
            // accept is called only once poll reports a waiting connection, so the loop never
            // blocks past the 20 ms step.
            if (::poll(&ready, 1, 20) != 1)
                continue;
            const int connection = ::accept(fd_, nullptr, nullptr);
            if (connection < 0)
                continue;
            ++connections_;
            // Closing at once gives the client an immediate end of stream; holding keeps it open
            // with no reply at all.
            if (closeEach_)
                ::close(connection);
            else
                held_.push_back(connection);
        }
    }

    const bool closeEach_;
    int fd_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    // Atomic because the test thread reads the count while Serve increments it.
    std::atomic<int> connections_{0};
    std::vector<int> held_;  // the serving thread's until it has ended
    std::thread thread_;
};

class LifecycleTest : public ServerFixture {};

using test::StoreLock;

// 0x0101 is the only row that passes; WSAStartup with WINSOCK_VERSION_1_1 must return 0 and grant
// a version that passes too.
TEST(SocketLayer, OnlyVersion11PassesTheCheck) {
    const std::pair<std::uint16_t, bool> rows[] = {
        {0x0101, true}, {0x0202, false}, {0x0001, false}, {0x0100, false}, {0x0201, false}};
    for (const auto& [version, passes] : rows)
        EXPECT_EQ(IsWinsock11(version), passes) << std::hex << version;
    std::uint16_t granted = 0;
    EXPECT_EQ(WSAStartup(WINSOCK_VERSION_1_1, granted), 0);
    EXPECT_TRUE(IsWinsock11(granted));
}

TEST_F(LifecycleTest, ActiveSyncModeUsesPort4052AndTheComputerButReleasesServerPort) {
    FakeLauncher launcher(port);
    ASSERT_TRUE(launcher.Listening());
    // FirstRun 0 with no ActiveSyncModeOff selects ActiveSync mode, where the stored RemoteHost is
    // ignored.
    Key().WriteDword("FirstRun", 0);
    Key().WriteDword("ServerPort", port);
    Key().WriteString("RemoteHost", "ignored-in-this-mode");
    computerName = "MyPC";
    record.playerWindow = nullptr;  // so the server never binds the real 4052

    Start();
    // The launcher listening on the stored ServerPort gets this exact four-byte request. Received
    // returns only after the server has closed the connection.
    EXPECT_EQ(launcher.Received(), (Bytes{0x11, 0x70, 0x00, 0x00}));
    EXPECT_EQ(app->ServerPort(), 4052);
    // The computer name "MyPC" becomes the allowed host, lower-cased.
    EXPECT_EQ(app->AllowedHost(), "mypc");
    EXPECT_TRUE(app->ServerThreadStarted());
}

// A launcher busy with a silent client reads no release request, so the
// first listen fails. The plug-in asks again, quietly, and serves once the
// launcher lets go.
TEST_F(LifecycleTest, ABusyLauncherIsAskedAgainUntilItLetsGo) {
    ConfigureTcpIp("127.0.0.1");
    const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This listener never reads, so the server's release requests queue unanswered and its first
    // listen on the port fails.
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(busy, 16), 0);

    Start();
    // Once a second request is queued behind the first, the silent client
    // leaves and the launcher lets the port go.
    int requests = 0;
    // Each queued request is accepted and closed at once; the wait succeeds on the second, which
    // shows the server asked again on its own.
    const bool askedAgain = WaitUntil([&] {
        pollfd ready{busy, POLLIN, 0};
        if (::poll(&ready, 1, 0) != 1)
            return false;
        ::close(::accept(busy, nullptr, nullptr));
        return ++requests == 2;
    });
    ::close(busy);
    ASSERT_TRUE(askedAgain);

    LoopbackPeer client;
    EXPECT_TRUE(WaitUntil([&] { return ConnectGreeted(client); }));
    // The streamed message is built only when the check fails, so front() is reached only with at
    // least one prompt.
    EXPECT_TRUE(prompter.Prompts().empty()) << prompter.Prompts().front().text;
}

// Only the launcher answers a release request by letting the port go. Any
// other program on the port is reported at once, well inside the hand-over
// limit, and is asked no more than the start's request and one more.
TEST_F(LifecycleTest, AnotherProgramOnThePortIsReportedAtOnceAndNotAskedAgain) {
    const struct {
        const char* what;
        const char* address;
        bool closeEach;
        int mostRequests;
    } holders[] = {
        {"takes the request and keeps quiet", "127.0.0.1", false, 2},
        {"closes the request but keeps listening", "127.0.0.1", true, 2},
        {"listens on another loopback address only", "127.0.0.2", false, 0},
    };
    // The wait below is a quarter of HAND_OVER_LIMIT, so the fixture's limit must equal that
    // constant for the check to mean "well inside the limit".
    ASSERT_EQ(handOverLimit, HAND_OVER_LIMIT);
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.what);
        // Each row stops the previous app and takes a fresh port, so the squatter of the row
        // before, closed at the end of its loop body, cannot interfere.
        StopApp();
        port = FreeTcpPort();
        PortSquatter squatter(holder.address, port, holder.closeEach);
        ASSERT_TRUE(squatter.Listening());
        ConfigureTcpIp("127.0.0.1");
        // Counting first lets the row look only at the prompt that its own start produced.
        const std::size_t before = prompter.Prompts().size();
        Start();
        ASSERT_TRUE(
            WaitUntil([&] { return prompter.Prompts().size() > before; }, HAND_OVER_LIMIT / 4));
        // Only this opening of the message is fixed; the text that follows it is not checked.
        const std::string prefix = "Der Zorva-Server konnte nicht gestartet werden: ";
        EXPECT_EQ(prompter.Prompts()[before].text.substr(0, prefix.size()), prefix);
        EXPECT_LE(squatter.Connections(), holder.mostRequests);
    }
}

// The stored port and host serve, not the defaults that a locked store
// would have yielded, and no first-run dialog comes up.
TEST_F(LifecycleTest, ALockedStoreIsWaitedForAndItsSettingsServe) {
    ConfigureTcpIp("127.0.0.1");
    StoreLock lock(isolated.Registry());
    // Start runs on another thread because it blocks while the store is locked.
    auto started = std::async(std::launch::async, [this] { Start(); });
    // Two polls show that Start is waiting on the lock rather than giving up at once.
    ASSERT_TRUE(WaitUntil([&] { return storeWait.polls >= 2; }));
    lock.Release();
    // get waits for Start to finish and rethrows anything it threw.
    started.get();

    EXPECT_EQ(app->ServerPort(), port);
    EXPECT_EQ(app->AllowedHost(), "127.0.0.1");
    EXPECT_TRUE(prompter.Prompts().empty()) << prompter.Prompts().front().text;
    LoopbackPeer client;
    EXPECT_TRUE(ConnectGreeted(client));
}

// A store that stays unreadable is said once, and clearly; nothing runs on
// defaults. Quitting the player meanwhile just ends the wait.
TEST_F(LifecycleTest, AStoreThatStaysUnreadableIsReportedOnceAndNothingRuns) {
    const std::string file = isolated.Registry();
    const std::string prefix = "Die Zorva-Einstellungen in " + file;
    const struct {
        const char* what;
        bool foreign;
        bool quit;
        std::string message;
    } cases[] = {
        {"locked", false, false,
         prefix + " sind von einem anderen Programm gesperrt. Der Zorva-Server wird nicht "
                  "gestartet."},
        {"quit while locked", false, true, ""},
        {"not a store", true, false,
         prefix + " konnten nicht gelesen werden. Der Zorva-Server wird nicht gestartet."},
    };
    // A short wait limit keeps the cases that stay locked quick.
    storeWaitLimit = 300ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The database file and its SQLite -wal and -shm side files are removed, so each case
        // starts from no store at all.
        std::filesystem::remove(file);
        std::filesystem::remove(file + "-wal");
        std::filesystem::remove(file + "-shm");
        std::optional<StoreLock> lock;
        if (c.foreign) {
            // A valid SQLite file holding an unrelated table: readable as a database, but not as a
            // settings store.
            SqliteDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                .Exec("CREATE TABLE notes(text)");
        } else {
            ConfigureTcpIp("127.0.0.1");
            // Settings are written first and then locked, so only the lock keeps them from being
            // read.
            lock.emplace(file);
        }
        // With quit set, the wait ends because the player is quitting, and no prompt is expected.
        storeWait.quit = c.quit;
        const std::size_t before = prompter.Prompts().size();

        Start();
        EXPECT_FALSE(app->StatusThreadStarted());
        EXPECT_FALSE(app->ServerThreadStarted());
        const auto prompts = prompter.Prompts();
        // The "quit while locked" case expects no new prompt; the other two expect exactly one.
        ASSERT_EQ(prompts.size() - before, c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(prompts.back().text, c.message);
            EXPECT_EQ(prompts.back().icon, PromptIcon::Error);
        }
        StopApp();
    }
}

TEST_F(LifecycleTest, NoAllowedHostStartsNoThreadAndQuitReturnsAtOnce) {
    struct Row {
        std::uint32_t activeSyncModeOff;
        const char* remoteHost;
        const char* computer;
    };
    // The first row has TCP/IP mode with an empty RemoteHost; the second has ActiveSync mode with
    // no computer name. Neither has a host to allow.
    const Row rows[] = {{1, "", "MyPC"}, {0, "pocket", ""}};
    for (const Row& row : rows) {
        Key().WriteDword("FirstRun", 0);
        Key().WriteDword("ActiveSyncModeOff", row.activeSyncModeOff);
        Key().WriteString("RemoteHost", row.remoteHost);
        computerName = row.computer;
        Start();
        EXPECT_FALSE(app->StatusThreadStarted());
        EXPECT_FALSE(app->ServerThreadStarted());
        // With no thread started, Quit has nothing to wait for; 500 ms is the bound.
        EXPECT_LT(TimeOf([&] { app->Quit(); }), 500ms);
        EXPECT_TRUE(prompter.Prompts().empty()) << "nothing is reported at start";
    }
}

TEST_F(LifecycleTest, TcpIpModeReadsPortAndLowerCasesTheHost) {
    ConfigureTcpIp("My-Handheld");
    Start();
    EXPECT_EQ(app->ServerPort(), port);
    EXPECT_EQ(app->AllowedHost(), "my-handheld");
    EXPECT_TRUE(app->StatusThreadStarted());
    EXPECT_TRUE(app->ServerThreadStarted());
}

TEST_F(LifecycleTest, StartEntryIsRemovedOnlyWhenReWinampIsSet) {
    const std::string desktopFile = StartEntryDesktopFile(PLAYER_RUN_VALUE);
    for (const std::uint32_t reWinamp : {1u, 0u}) {
        SCOPED_TRACE(reWinamp);
        // An empty host starts no server, so this test looks only at the start-entry clean-up.
        ConfigureTcpIp("");
        ASSERT_TRUE(WriteStartEntry(PLAYER_RUN_VALUE, TEST_PROGRAM_PATH));
        Key().WriteDword("ReWinamp", reWinamp);
        Start();
        // ReWinamp is read back as 0 in both cases; the default 99 tells a missing value from a
        // cleared one.
        EXPECT_EQ(Key().ReadDword("ReWinamp", 99), 0u);
        const std::string left = Key(RUN_KEY_PATH).ReadString(PLAYER_RUN_VALUE, "<none>");
        // The run value is removed only when ReWinamp was 1; otherwise the written path is still
        // there.
        EXPECT_EQ(left, reWinamp ? "<none>" : TEST_PROGRAM_PATH);
        EXPECT_EQ(std::filesystem::exists(desktopFile), reWinamp == 0);
        // Removes whatever entry is left, so the next round writes a fresh one.
        DeleteStartEntry(PLAYER_RUN_VALUE);
    }
}

TEST_F(LifecycleTest, FirstRunShowsTheNoticeAndDialogOnceWithThePlayerHidden) {
    int lastShowCommand = -1;
    // Records the last show command sent to the player window, so the dialog callback can see
    // whether the player was hidden at that moment.
    window.OnCall([&](const WindowCall& call) {
        if (call.message == WM_SHOWWINDOW)
            lastShowCommand = static_cast<int>(call.wParam);
    });
    std::size_t promptsBeforeDialog = 0;
    int showCommandDuringDialog = -1;
    ui.result = false;  // cancelled: FirstRun is cleared all the same
    computerName = "";  // no store at all means ActiveSync mode: keep it from serving
    // Runs inside the dialog and notes the prompt count and the player's show state at that point.
    ui.onRun = [&] {
        promptsBeforeDialog = prompter.Prompts().size();
        showCommandDuringDialog = lastShowCommand;
    };

    Start();
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(prompter.Prompts()[0].text,
              "Das Zorva Plugin muß erst konfiguriert werden, bevor Sie es verwenden können.");
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Information);
    EXPECT_EQ(ui.runs, 1);
    // The notice came before the dialog, while the player was hidden, and the player was shown
    // again afterwards.
    EXPECT_EQ(promptsBeforeDialog, 1u);
    EXPECT_EQ(showCommandDuringDialog, SW_HIDE);
    EXPECT_EQ(lastShowCommand, SW_SHOW);
    EXPECT_EQ(Key().ReadDword("FirstRun", 99), 0u);

    // FirstRun is now 0, so neither the notice nor the dialog comes back.
    Start();  // the next start of the player
    EXPECT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(ui.runs, 1);
}

TEST_F(LifecycleTest, SettingsChosenInTheFirstRunDialogServeAtOnce) {
    ui.result = true;
    // The dialog writes TCP/IP settings; the start that follows must read them, not the values it
    // saw before the dialog.
    ui.onRun = [this] {
        Key().WriteDword("ActiveSyncModeOff", 1);
        Key().WriteDword("ServerPort", port);
        Key().WriteString("RemoteHost", "127.0.0.1");
    };
    Start();
    LoopbackPeer client;
    EXPECT_TRUE(ConnectGreeted(client));
}

TEST_F(LifecycleTest, StopEndsBothThreadsWhereverTheyWait) {
    enum class Where { InAccept, ClientIdle, ClientMidStream };
    for (const Where where : {Where::InAccept, Where::ClientIdle, Where::ClientMidStream}) {
        SCOPED_TRACE(static_cast<int>(where));
        port = FreeTcpPort();
        ConfigureTcpIp("127.0.0.1");
        // Clears the hook that the mid-stream round leaves behind, so the next round's window does
        // not sleep.
        window.OnCall({});
        Start();
        LoopbackPeer client;
        if (where == Where::InAccept) {
            ASSERT_TRUE(WaitUntil([&] {  // listening: a probe gets greeted
                LoopbackPeer probe;
                return ConnectGreeted(probe);
            }));
        } else {
            ASSERT_TRUE(ConnectGreeted(client));
        }
        if (where == Where::ClientMidStream) {
            // 1000 titles with a 5 ms pause on each keep the playlist streaming for about 5 s, so
            // Quit lands in the middle of it.
            window.AnswerIpc(IPC_GETLISTLENGTH, 1000);
            window.OnCall([](const WindowCall& call) {
                if (call.lParam == IPC_GETPLAYLISTTITLE)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
            ASSERT_TRUE(client.SendCommand(CMD_GET_PLAYLIST));
            // The begin packet proves the server thread is inside the playlist stream when Quit is
            // called.
            ASSERT_TRUE(client.ReadUntil(PKT_PLAYLIST_BEGIN));
        }

        // Each thread has 1000 ms to end.
        EXPECT_LT(TimeOf([&] { app->Quit(); }), 2000ms);
        EXPECT_FALSE(app->StatusThreadStarted());
        EXPECT_FALSE(app->ServerThreadStarted());
        if (where != Where::InAccept) {
            EXPECT_TRUE(client.WaitClosed(2s));
        }
        LoopbackPeer after;
        // After Quit nothing may accept on the port, so a connect attempt must fail within 200 ms.
        EXPECT_FALSE(after.ConnectWhenListening(port, 200ms)) << "still listening after quit";
        // Destroying the app before the next round leaves each round to start from a fresh app.
        app.reset();
    }
}

// A resolver that does not answer must hold up neither the player's quit
// nor, through it, the unloading of the plug-in.
TEST_F(LifecycleTest, QuitDoesNotWaitForAStalledNameLookup) {
    StalledNameLookup& stalled = stalledLookup;
    nameLookup = &stalled;
    ConfigureTcpIp("handheld");  // a name: the peer must be looked up
    Start();
    LoopbackPeer client;
    ASSERT_TRUE(client.ConnectWhenListening(port));
    // Proceeds only once the server thread is blocked inside the lookup.
    ASSERT_TRUE(stalled.WaitStalled(10s));

    // Quit runs on another thread so the test can measure it and still release the resolver if it
    // hangs.
    auto quitting = std::async(std::launch::async, [this] { app->Quit(); });
    const bool quitAtOnce = quitting.wait_for(2s) == std::future_status::ready;
    stalled.Release();  // what a resolver's time-out would do
    // Waits for Quit only after the release, so the test never hangs even when Quit waited for the
    // resolver.
    quitting.get();
    EXPECT_TRUE(quitAtOnce) << "quit waited for the resolver";
    EXPECT_FALSE(app->ServerThreadStarted());
    EXPECT_TRUE(client.WaitClosed(2s));
}

TEST_F(LifecycleTest, ConfigAsksToRestartThePlayerAfterOk) {
    struct Row {
        bool dialogOk;
        PromptAnswer answer;
        std::size_t questions;
        std::size_t restarts;
    };
    // OK and Yes give one question and one restart; OK and No give the question but no restart;
    // Cancel gives no question at all.
    const Row rows[] = {{true, PromptAnswer::Yes, 1, 1},
                        {true, PromptAnswer::No, 1, 0},
                        {false, PromptAnswer::Yes, 0, 0}};
    for (const Row& row : rows) {
        // A fresh window per row means CountOf sees only this row's restart messages.
        FakePlayerWindow playerWindow;
        record.playerWindow = playerWindow.Handle();
        ScriptedPrompter answers({row.answer});
        ui.result = row.dialogOk;
        ServerEnvironment environment = Environment();
        environment.prompter = &answers;
        CServerApp configApp(environment);
        configApp.Config();

        ASSERT_EQ(answers.Prompts().size(), row.questions);
        if (row.questions) {
            EXPECT_EQ(answers.Prompts()[0].text,
                      "Winamp muß neu gestartet werden, damit die Änderungen aktiv werden. Soll "
                      "Winamp jetzt neu gestartet werden?");
            EXPECT_EQ(answers.Prompts()[0].buttons, PromptButtons::YesNo);
            EXPECT_EQ(answers.Prompts()[0].icon, PromptIcon::Question);
        }
        // Ipc(IPC_RESTARTWINAMP, 0) matches only a WM_USER message with wParam 0 and that IPC
        // number.
        EXPECT_EQ(playerWindow.CountOf(Ipc(IPC_RESTARTWINAMP, 0)), row.restarts);
        EXPECT_FALSE(configApp.ServerThreadStarted()) << "config starts no server";
    }
}

}  // namespace
}  // namespace zorva::test
