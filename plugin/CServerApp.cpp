#include "plugin/CServerApp.h"

#include <chrono>
#include <exception>

#include "common/CSettingsKey.h"
#include "common/RegistryStore.h"
#include "common/SendOneHeader.h"
#include "platform/Clock.h"
#include "platform/ComputerName.h"
#include "platform/StartEntry.h"
#include "plugin/SocketLayer.h"
#include "protocol/Packet.h"

namespace zorva {

namespace {

const char* const WINSOCK_ERROR_TEXT = "Fehler beim initialisieren von Winsock";
const char* const FIRST_RUN_TEXT =
    "Das Zorva Plugin muß erst konfiguriert werden, bevor Sie es verwenden können.";
const char* const STORE_TEXT_PREFIX = "Die Zorva-Einstellungen in ";
const char* const STORE_LOCKED_TEXT =
    " sind von einem anderen Programm gesperrt. Der Zorva-Server wird nicht gestartet.";
const char* const STORE_UNREADABLE_TEXT =
    " konnten nicht gelesen werden. Der Zorva-Server wird nicht gestartet.";
const char* const RESTART_QUESTION_TEXT =
    "Winamp muß neu gestartet werden, damit die Änderungen aktiv werden. Soll Winamp jetzt neu "
    "gestartet werden?";

// A worker's body must not let an exception reach std::thread, which
// would end the whole player.
template <typename Body>
void RunGuarded(Body body, Event& done) {
    try {
        body();
    } catch (...) {
        done.Set();
    }
}

}  // namespace

CServerApp::CServerApp(ServerEnvironment environment) : env(std::move(environment)) {}

CServerApp::~CServerApp() {
    StopServer();
}

int CServerApp::Init() {
    std::uint16_t granted = 0;
    if (WSAStartup(WINSOCK_VERSION_1_1, granted) != 0 || !IsWinsock11(granted)) {
        Tell(WINSOCK_ERROR_TEXT, PromptIcon::Error);
        return 0;
    }
    StartServer();
    return 0;
}

void CServerApp::Config() {
    if (!env.settingsUi || !env.settingsUi->RunSettingsDialog())
        return;
    if (!env.prompter)
        return;
    if (env.prompter->Ask(RESTART_QUESTION_TEXT, MESSAGE_CAPTION, PromptButtons::YesNo,
                          PromptIcon::Question) == PromptAnswer::Yes)
        PlayerLink(env.record ? env.record->playerWindow : nullptr).Ipc(IPC_RESTARTWINAMP, 0);
}

void CServerApp::Quit() {
    StopServer();  // closes the listener and the client connection
    WSACleanup();
}

bool CServerApp::AwaitReadableSettings() {
    const std::string file = DefaultRegistryPath(false);
    auto readable = [&file] { return ProbeStore(file) != StoreState::Busy; };
    SleepingConditionWait sleeping;
    ConditionWait& wait = env.storeWait ? *env.storeWait : sleeping;
    if (wait.Wait(readable, env.storeWaitLimitMs) == WaitOutcome::Quit)
        return false;
    switch (ProbeStore(file)) {
        case StoreState::Open:
        case StoreState::Missing:  // a first start: the defaults are the settings
            return true;
        case StoreState::Busy:
            Tell(STORE_TEXT_PREFIX + file + STORE_LOCKED_TEXT, PromptIcon::Error);
            return false;
        case StoreState::NotAStore:
        case StoreState::Failed:
            break;
    }
    Tell(STORE_TEXT_PREFIX + file + STORE_UNREADABLE_TEXT, PromptIcon::Error);
    return false;
}

void CServerApp::StartServer() {
    if (StatusThreadStarted() || ServerThreadStarted())
        return;
    // A store another process holds is a passing state, not missing values:
    // defaults in their place would serve the wrong port and host.
    if (!AwaitReadableSettings())
        return;
    ReleaseLauncherPort();

    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    if (key.ReadDword("FirstRun", 1) != 0) {
        const PlayerLink window(FindPlayerWindow());
        window.ShowWindow(SW_HIDE);
        Tell(FIRST_RUN_TEXT, PromptIcon::Information);
        if (env.settingsUi)
            env.settingsUi->RunSettingsDialog();  // however it is closed
        key.WriteDword("FirstRun", 0);
        window.ShowWindow(SW_SHOW);
    }

    const ServerSettings settings =
        ReadServerSettings(env.computerName ? env.computerName() : GetComputerName());
    serverPort = settings.serverPort;
    allowedHost = settings.allowedHost;
    if (!allowedHost.empty()) {
        stop.Clear();
        Lookup().Resume();
        statusRunning = 1;
        statusDone.Reset();
        statusWake.Reset();
        statusThread = std::thread([this] { RunGuarded([this] { StatusLoop(); }, statusDone); });
        serverRunning = 1;
        serverDone.Reset();
        serverThread = std::thread([this] { RunGuarded([this] { ServerLoop(); }, serverDone); });
    }

    if (key.ReadDword("ReWinamp", 0) != 0) {
        key.WriteDword("ReWinamp", 0);
        DeleteStartEntry(PLAYER_RUN_VALUE);
    }
}

void CServerApp::StopServer() {
    {
        std::lock_guard lock(socketMutex);
        statusRunning = 0;
        serverRunning = 0;
        // Closing wakes a thread blocked in Accept or in a receive.
        listener.Close();
        client.Close();
    }
    stop.RequestStop();
    // The resolver's own time-outs would hold the server thread for seconds.
    Lookup().Cancel();
    statusWake.Set();
    JoinThread(statusThread, statusDone);
    JoinThread(serverThread, serverDone);
}

void CServerApp::JoinThread(std::thread& thread, Event& done) {
    if (!thread.joinable())
        return;
    // Each thread ends well within this once woken; the join afterwards
    // also covers one that overran it, so no thread outlives the library.
    done.Wait(THREAD_STOP_WAIT_MS);
    thread.join();
}

HWND CServerApp::FindPlayerWindow() const {
    HWND window = env.record ? env.record->playerWindow : nullptr;
    if (!window && env.findWindow)
        window = env.findWindow(PLAYER_WINDOW_CLASS);
    return window;
}

std::uint32_t CServerApp::Tick() const {
    return env.tick ? env.tick() : GetTickCount();
}

NameLookup& CServerApp::Lookup() {
    return env.nameLookup ? *env.nameLookup : resolver;
}

void CServerApp::Tell(const std::string& text, PromptIcon icon) const {
    if (env.prompter)
        env.prompter->Ask(text, MESSAGE_CAPTION, PromptButtons::Ok, icon);
}

void ReleaseLauncherPort() {
    const StopToken never;
    ReleaseLauncherPort(never);
}

void ReleaseLauncherPort(const StopToken& stop) {
    CNetSocket launcher;
    if (SendOneHeader(launcher, "localhost", ReadConfiguredServerPort(), {CMD_RELEASE_PORT, 0}))
        stop.SleepFor(RELEASE_PAUSE_MS);
}

}  // namespace zorva
