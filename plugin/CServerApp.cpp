#include "plugin/CServerApp.h"

#include <chrono>
#include <exception>

#include "common/CSettingsKey.h"
#include "platform/Clock.h"
#include "platform/ComputerName.h"
#include "platform/StartEntry.h"
#include "plugin/SocketLayer.h"
#include "protocol/Packet.h"

namespace zorva {

namespace {

constexpr int RELEASE_PAUSE_MS = 500;

const char* const WINSOCK_ERROR_TEXT = "Fehler beim initialisieren von Winsock";
const char* const FIRST_RUN_TEXT =
    "Das Zorva Plugin muß erst konfiguriert werden, bevor Sie es verwenden können.";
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

void CServerApp::StartServer() {
    if (StatusThreadStarted() || ServerThreadStarted())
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

NameLookup& CServerApp::Lookup() const {
    return env.nameLookup ? *env.nameLookup : SystemNameLookup();
}

void CServerApp::Tell(const std::string& text, PromptIcon icon) const {
    if (env.prompter)
        env.prompter->Ask(text, MESSAGE_CAPTION, PromptButtons::Ok, icon);
}

void ReleaseLauncherPort() {
    CNetSocket launcher;
    if (!launcher.Connect("localhost", ReadConfiguredServerPort(), 0, IPPROTO_TCP_NUMBER))
        return;
    const auto packet = EncodeHeader({CMD_RELEASE_PORT, 0});
    launcher.SendExact(packet.data(), static_cast<int>(packet.size()), 0);
    launcher.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(RELEASE_PAUSE_MS));
}

}  // namespace zorva
