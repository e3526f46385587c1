#include "plugin/CServerApp.h"

#include <cassert>
#include <exception>

#include "common/CSettingsKey.h"
#include "common/RegistryStore.h"
#include "platform/ComputerName.h"
#include "platform/StartEntry.h"
#include "platform/qt/Logging.h"
#include "plugin/SocketLayer.h"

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
// would end the whole player. `done` is set as the thread's last act.
template <typename Body>
void RunGuarded(const char* worker, Event& done, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        qCWarning(logPlugin, "the %s thread ended early: %s", worker, error.what());
    } catch (...) {
        qCWarning(logPlugin, "the %s thread ended early: an unknown exception", worker);
    }
    done.Set();
}

}  // namespace

CServerApp::CServerApp(ServerEnvironment environment) : env_(std::move(environment)) {}

CServerApp::~CServerApp() {
    StopServer();
}

int CServerApp::Init() {
    std::uint16_t granted = 0;
    if (WSAStartup(WINSOCK_VERSION_1_1, granted) != 0 || !IsWinsock11(granted)) {
        Tell(env_, WINSOCK_ERROR_TEXT, PromptIcon::Error);
        return 0;
    }
    StartServer();
    return 0;
}

void CServerApp::Config() {
    if (!env_.settingsUi || !env_.settingsUi->RunSettingsDialog())
        return;
    if (!env_.prompter)
        return;
    if (env_.prompter->Ask(RESTART_QUESTION_TEXT, MESSAGE_CAPTION, PromptButtons::YesNo,
                           PromptIcon::Question) == PromptAnswer::Yes)
        PlayerLink(env_.record ? env_.record->playerWindow : nullptr).Ipc(IPC_RESTARTWINAMP, 0);
}

void CServerApp::Quit() {
    StopServer();  // closes the listener and the client connection
    WSACleanup();
}

bool CServerApp::AwaitReadableSettings() {
    const std::string file = DefaultRegistryPath(false);
    auto readable = [&file] { return ProbeStore(file) != StoreState::Busy; };
    SleepingConditionWait sleeping;
    ConditionWait& wait = env_.storeWait ? *env_.storeWait : sleeping;
    if (wait.Wait(readable, env_.storeWaitLimit) == WaitOutcome::Quit)
        return false;
    switch (ProbeStore(file)) {
        case StoreState::Open:
        case StoreState::Missing:  // a first start: the defaults are the settings
            return true;
        case StoreState::Busy:
            Tell(env_, STORE_TEXT_PREFIX + file + STORE_LOCKED_TEXT, PromptIcon::Error);
            return false;
        case StoreState::NotAStore:
        case StoreState::Failed:
            break;
    }
    Tell(env_, STORE_TEXT_PREFIX + file + STORE_UNREADABLE_TEXT, PromptIcon::Error);
    return false;
}

void CServerApp::StartServer() {
    if (StatusThreadStarted() || ServerThreadStarted() || webRemote_)
        return;
    // A store another process holds is a passing state, not missing values:
    // defaults in their place would serve the wrong port and host.
    if (!AwaitReadableSettings())
        return;
    ReleaseLauncherPort();

    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    if (key.ReadDword("FirstRun", 1) != 0) {
        const PlayerLink window(FindPlayerWindow(env_));
        window.ShowWindow(SW_HIDE);
        Tell(env_, FIRST_RUN_TEXT, PromptIcon::Information);
        if (env_.settingsUi)
            env_.settingsUi->RunSettingsDialog();  // however it is closed
        key.WriteDword("FirstRun", 0);
        window.ShowWindow(SW_SHOW);
    }

    const ServerSettings settings =
        ReadServerSettings(env_.computerName ? env_.computerName() : GetComputerName());
    serverPort = settings.serverPort;
    allowedHost = settings.allowedHost;
    if (!allowedHost.empty()) {
        Lookup().Resume();
        statusChanges_ = std::make_unique<PlayerChanges>(
            env_.statusPoll > std::chrono::milliseconds::zero() ? env_.statusPoll : PLAYER_POLL);
        channel_ = std::make_unique<ClientChannel>(*statusChanges_);
        session_ = std::make_unique<ClientSession>(env_, serverPort, allowedHost, Lookup(),
                                                   playerWindow, *channel_);
        publisher_ =
            std::make_unique<StatusPublisher>(env_, playerWindow, *channel_, *statusChanges_);
        statusDone.Reset();
        statusThread = std::thread(
            [this] { RunGuarded("status", statusDone, [this] { publisher_->StatusLoop(); }); });
        serverDone.Reset();
        serverThread = std::thread(
            [this] { RunGuarded("server", serverDone, [this] { session_->ServerLoop(); }); });
    }

    StartWebRemote();

    if (key.ReadDword("ReWinamp", 0) != 0) {
        key.WriteDword("ReWinamp", 0);
        DeleteStartEntry(PLAYER_RUN_VALUE);
    }
}

void CServerApp::StartWebRemote() {
    const WebSettings settings = ReadWebSettings();
    if (!ShouldOpenWebDoor(settings))
        return;
    Lookup().Resume();
    webRemote_ = std::make_unique<WebRemote>(env_, Lookup(), settings);
    webRemote_->Start();
}

void CServerApp::StopServer() {
    if (webRemote_) {
        Lookup().Cancel();  // a shutdown's name lookup would hold the feed
        webRemote_->Stop();
        webRemote_.reset();
    }
    if (!session_)
        return;
    assert(publisher_ && channel_ && statusChanges_);  // StartServer makes all or none
    publisher_->Stop();
    session_->Stop();
    channel_->Shut();  // wakes a receive or send on the client connection
    JoinThread(statusThread, statusDone);
    JoinThread(serverThread, serverDone);
    publisher_.reset();
    session_.reset();
    channel_.reset();
    statusChanges_.reset();  // unwatches, should the status thread not have
}

void CServerApp::JoinThread(std::thread& thread, Event& done) {
    if (!thread.joinable())
        return;
    // A worker never stops the server: joining itself would end the player.
    assert(thread.get_id() != std::this_thread::get_id());
    // Each thread ends well within this once woken; the join afterwards
    // also covers one that overran it, so no thread outlives the library.
    done.Wait(THREAD_STOP_WAIT);
    thread.join();
}

NameLookup& CServerApp::Lookup() {
    return env_.nameLookup ? *env_.nameLookup : resolver_;
}

}  // namespace zorva
