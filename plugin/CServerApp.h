#pragma once
// The plug-in's application object: the whole server state, the start and
// stop of the status and server threads, and the work those threads do.
//
// Thread rules: Init, Config, Quit, StartServer and StopServer run on the
// player's user-interface thread. ServerLoop (with the command dispatch,
// SendPlaylist and ShutdownPc) runs on the server thread, StatusLoop on the
// status thread. Accessors are for tests and may be called from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "common/CNetSocket.h"
#include "common/PeerAccess.h"
#include "common/ThreadSafety.h"
#include "platform/ConditionWait.h"
#include "platform/Event.h"
#include "platform/PlayerWindowApi.h"
#include "platform/Prompter.h"
#include "platform/SystemPower.h"
#include "plugin/CommandDispatch.h"
#include "plugin/PlayerLink.h"
#include "plugin/SendPlaylist.h"
#include "plugin/SettingsUi.h"

namespace zorva {

inline constexpr const char* PLUGIN_DESCRIPTION = "Zorva Server v1.0";
inline constexpr const char* MESSAGE_CAPTION = "Zorva";
inline constexpr int THREAD_STOP_WAIT_MS = 1000;
inline constexpr int SEND_TIMEOUT_S = 5;
inline constexpr int RECEIVE_TIMEOUT_S = 5;
inline constexpr int RELEASE_PAUSE_MS = 500;
// How long the server thread keeps asking a launcher for the port (one
// release request and listen every RELEASE_PAUSE_MS) before it reports the
// port as taken. A launcher serving a silent client reads requests only
// once that client has gone.
inline constexpr int HAND_OVER_LIMIT_MS = 20000;
// How long the start waits for a settings store that another process holds
// locked before it reports the store and runs without the server.
inline constexpr int STORE_WAIT_LIMIT_MS = 30000;

// What the server needs from its surroundings; the plug-in's shell passes
// the real ones, tests their doubles. Pointers are not owned and must
// outlive the CServerApp.
struct ServerEnvironment {
    const PluginRecord* record = nullptr;  // the player's window handle lives here
    Prompter* prompter = nullptr;
    SystemPower* power = nullptr;
    SettingsUi* settingsUi = nullptr;
    NameLookup* nameLookup = nullptr;             // nullptr: the system resolver, bounded
    std::function<HWND(const char*)> findWindow;  // in-process FindWindow; may be empty
    std::function<std::string()> computerName;    // empty: platform GetComputerName
    std::function<std::uint32_t()> tick;          // empty: platform GetTickCount
    std::string programPath;                      // the player's executable
    int handOverLimitMs = HAND_OVER_LIMIT_MS;
    // Waits for a busy settings store at start; nullptr: sleeps meanwhile.
    ConditionWait* storeWait = nullptr;
    int storeWaitLimitMs = STORE_WAIT_LIMIT_MS;
    int statusPollMs = 0;  // 0: the status thread's 500 ms beat
};

class CServerApp final : private CommandTarget, private PacketSink {
public:
    explicit CServerApp(ServerEnvironment environment);
    ~CServerApp() override;  // stops the threads if Quit was not called
    CServerApp(const CServerApp&) = delete;
    CServerApp& operator=(const CServerApp&) = delete;

    // The three entry points of the plug-in record.
    int Init();
    void Config();
    void Quit();

    // Waits for the settings store first (see ServerEnvironment::storeWait);
    // starts nothing when the store stays unreadable or the player quits.
    void StartServer();
    // Asks both threads to end, wakes them and joins them. Never returns
    // while a thread of this object still runs.
    void StopServer() EXCLUDES(socketMutex);

    std::uint16_t ServerPort() const { return serverPort; }
    std::string AllowedHost() const { return allowedHost; }
    bool StatusThreadStarted() const { return statusThread.joinable(); }
    bool ServerThreadStarted() const { return serverThread.joinable(); }
    bool PlaylistBusy() const { return playlistBusy != 0; }
    bool Greeted() const { return greeted != 0; }

private:
    void ServerLoop();
    bool OpenListener() EXCLUDES(socketMutex);
    bool TakePortFromLauncher() EXCLUDES(socketMutex);
    void ServeConnection(SocketHandle connection) EXCLUDES(sendMutex, socketMutex);
    void CommandLoop();
    void StatusLoop();
    void MarkStatusDue() EXCLUDES(sendMutex);

    void ShutdownPc(bool restart, bool startPlayerAfterRestart) override;
    void SendPlaylist() override;
    // A whole packet to the current client, under sendMutex.
    bool SendPacket(std::span<const std::uint8_t> packet) override EXCLUDES(sendMutex);

    bool AwaitReadableSettings();
    HWND FindPlayerWindow() const;
    std::uint32_t Tick() const;
    NameLookup& Lookup();
    void Tell(const std::string& text, PromptIcon icon) const;
    void JoinThread(std::thread& thread, Event& done);

    const ServerEnvironment env;
    ResolverLookup resolver;  // unless the environment brings a lookup

    std::atomic<std::uint32_t> playerVersion{0};
    std::uint16_t serverPort = 0;  // set by StartServer before the threads start
    std::string allowedHost;       // set by StartServer before the threads start
    PlayerLink playerWindow;       // window set by the server thread at its start
    std::thread serverThread;
    Event serverDone;
    std::atomic<int> serverRunning{0};
    std::atomic<int> statusRunning{0};
    Event statusDone;
    std::thread statusThread;
    CNetSocket listener;
    CNetSocket client;
    std::string lastTitle;  // status thread only
    std::atomic<std::uint32_t> lastStatusTick{0};
    std::atomic<int> playlistBusy{0};
    std::atomic<int> greeted{0};

    // Every send on `client`, its replacement, the writes of `greeted`, and
    // the update of `lastStatusTick` after a send happen under sendMutex, so
    // packets never interleave and no status goes to a connection that is
    // being replaced. Lock order: sendMutex, then socketMutex.
    Mutex sendMutex;
    // Orders the opening of `listener` and the attach to `client` against
    // StopServer's closing them, so a stop can never miss a socket.
    Mutex socketMutex ACQUIRED_AFTER(sendMutex);
    // Bumped (under sendMutex) with every command; a status send that began
    // before a command does not count as the record for it.
    std::atomic<std::uint32_t> statusRequests{0};
    // Set after each carried-out command and by StopServer: the status
    // thread polls at once instead of at its next 500 ms beat, so the record
    // that shows a command follows it within milliseconds.
    Event statusWake;
    StopToken stop;  // wakes the workers' pauses
};

// Tells a launcher listening on "ServerPort" to give the port up, then
// waits 500 ms for it to let go (less when `stop` is requested). Does
// nothing when nobody listens.
void ReleaseLauncherPort();
void ReleaseLauncherPort(const StopToken& stop);

}  // namespace zorva
