#pragma once
// The plug-in's application object: its lifecycle. It reads the settings,
// shows the first run, and starts and stops the two workers: the client
// session on the server thread and the status publisher on the status
// thread, which share the client connection through a ClientChannel.
//
// Thread rules: owner thread only (the player's user-interface thread), the
// accessors for tests too; the workers get copies and references of their
// own before they start.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "common/PeerAccess.h"
#include "platform/Event.h"
#include "plugin/ClientChannel.h"
#include "plugin/ClientSession.h"
#include "plugin/LauncherPort.h"
#include "plugin/PlayerChanges.h"
#include "plugin/PlayerLink.h"
#include "plugin/ServerEnvironment.h"
#include "plugin/StatusPublisher.h"
#include "plugin/WebRemote.h"

namespace zorva {

class CServerApp final {
public:
    explicit CServerApp(ServerEnvironment environment);
    ~CServerApp();  // stops the threads if Quit was not called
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
    void StopServer();

    std::uint16_t ServerPort() const { return serverPort; }
    std::string AllowedHost() const { return allowedHost; }
    bool StatusThreadStarted() const { return statusThread.joinable(); }
    bool ServerThreadStarted() const { return serverThread.joinable(); }
    bool PlaylistBusy() const { return channel_ && channel_->PlaylistBusy(); }
    bool Greeted() const { return channel_ && channel_->Greeted(); }
    const WebRemote* Web() const { return webRemote_.get(); }

private:
    bool AwaitReadableSettings();
    // The web door, when it is switched on and paired; independent of the
    // native server's allowed host.
    void StartWebRemote();
    NameLookup& Lookup();
    void JoinThread(std::thread& thread, Event& done);

    const ServerEnvironment env_;
    ResolverLookup resolver_;  // unless the environment brings a lookup

    std::uint16_t serverPort = 0;  // set by StartServer; the session has its own copy
    std::string allowedHost;       // set by StartServer; the session has its own copy
    PlayerLink playerWindow;       // window set by the server thread at its start
    // Made by StartServer before the threads start, dropped by StopServer
    // after they ended.
    std::unique_ptr<PlayerChanges> statusChanges_;  // what the status thread waits on
    std::unique_ptr<ClientChannel> channel_;
    std::unique_ptr<ClientSession> session_;
    std::unique_ptr<StatusPublisher> publisher_;
    std::unique_ptr<WebRemote> webRemote_;  // made by StartServer, dropped by StopServer
    std::thread serverThread;
    Event serverDone;
    Event statusDone;
    std::thread statusThread;
};

}  // namespace zorva
