#pragma once
// The server thread: finds the player, listens, and serves one client at a
// time with the access check, the greeting and the command loop, including
// the playlist stream and the PC shutdown.
//
// Thread rules: ServerLoop runs on the server thread and is the only caller
// of everything here but Stop, which any thread may call.

#include <atomic>
#include <cstdint>
#include <string>

#include "common/CNetSocket.h"
#include "common/PeerAccess.h"
#include "common/ThreadSafety.h"
#include "platform/Event.h"
#include "plugin/ClientChannel.h"
#include "plugin/CommandDispatch.h"
#include "plugin/PlayerLink.h"
#include "plugin/ServerEnvironment.h"

namespace zorva {

class ClientSession final : private CommandTarget {
public:
    // Everything passed must outlive the session. `allowedHost` is the
    // lower-cased, non-empty host from the settings.
    ClientSession(const ServerEnvironment& env, std::uint16_t serverPort, std::string allowedHost,
                  NameLookup& lookup, PlayerLink& player, ClientChannel& channel);

    void ServerLoop();
    // Ends ServerLoop: wakes its accept, receives, pauses and name lookups.
    void Stop() EXCLUDES(listenerMutex_);

private:
    bool OpenListener() EXCLUDES(listenerMutex_);
    bool TakePortFromLauncher();
    void ServeConnection(SocketHandle connection);
    void CommandLoop();

    void ShutdownPc(bool restart, bool startPlayerAfterRestart) override;
    void SendPlaylist() override;

    const ServerEnvironment& env_;
    const std::uint16_t serverPort;
    const std::string allowedHost;  // lower case
    NameLookup& lookup_;
    PlayerLink& playerWindow;  // set here at the start
    ClientChannel& channel_;
    std::uint32_t playerVersion = 0;
    PeerIdentity peer_;  // the current connection's, from its accept
    std::atomic<bool> serverRunning{true};
    StopToken stop_;  // wakes the pauses
    CNetSocket listener;
    // Orders the opening of `listener` against Stop's closing it, so a stop
    // can never miss it.
    Mutex listenerMutex_;
};

}  // namespace zorva
