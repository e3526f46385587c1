#include "launcher/LauncherService.h"

#include <sys/socket.h>

#include <array>
#include <cassert>

#include "common/DottedAddress.h"
#include "common/PeerAccess.h"
#include "common/ServedConnection.h"
#include "launcher/LoopbackPeerOwner.h"
#include "launcher/PlayerStart.h"
#include "launcher/ServiceDecision.h"
#include "platform/ComputerName.h"
#include "platform/qt/Logging.h"

namespace zorva {
namespace {

enum class ServeResult { Ended, CommandDone };

// The launcher closes its connections itself, which would leave them in
// TIME_WAIT on the server port for a minute, and no listener can take a port
// with such a connection on it: the plug-in could not listen after a
// release. Closing with a zero linger time leaves nothing behind.
void LeaveNothingBehindOnClose(SocketHandle handle) {
    const linger noLinger{1, 0};
    ::setsockopt(handle, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
}

// Serves the accepted connection until a command arrives, the connection
// ends or the service is stopped.
ServeResult Serve(ServiceState& state, PeerRights rights) {
    std::array<std::uint8_t, LAUNCHER_MAX_PAYLOAD> buffer{};
    while (state.running) {
        if (state.connection.ReceiveExact(buffer.data(), HEADER_SIZE, RECEIVE_TIMEOUT) < 0) {
            if (state.connection.LastError() == NETERR_TIMEOUT || !state.running) {
                state.wakeup.SleepFor(TIMEOUT_RETRY);
                continue;
            }
            return ServeResult::Ended;  // already closed by the socket object
        }
        const PacketHeader header = DecodeHeader(buffer.data());
        switch (DecideHeaderAction(header, rights)) {
            case HeaderAction::ReadAndDrop:
                assert(header.length <= buffer.size());
                // A payload not there in time would be read as headers.
                if (state.connection.ReceiveExact(buffer.data(), header.length, RECEIVE_TIMEOUT) !=
                    header.length) {
                    state.connection.Close();
                    return ServeResult::Ended;
                }
                break;
            case HeaderAction::Close:
                state.connection.Close();
                return ServeResult::Ended;
            case HeaderAction::StartPlayer:
                state.hooks.startPlayer();
                [[fallthrough]];
            case HeaderAction::ReleasePort:
                state.listener.Close();
                state.connection.Close();
                state.wakeup.SleepFor(state.releaseHold);
                return ServeResult::CommandDone;
            case HeaderAction::Ignore:
                break;
        }
    }
    return ServeResult::Ended;
}

}  // namespace

ServiceHooks DefaultServiceHooks() {
    return {[] { return IsPlayerRunning(); },
            [] { StartPlayer(); },
            [](std::uint32_t address, NameLookup& lookup) {
                return IsPeerAdmittedBySettings(address, lookup);
            },
            std::make_shared<ResolverLookup>(),
            [] { return ReadConfiguredServerPort(); },
            [](TcpEnd peer, TcpEnd server) { return IsPeerOfThisUser(peer, server); }};
}

bool IsPeerAdmittedBySettings(std::uint32_t addressNetworkOrder, NameLookup& lookup) {
    const ServerSettings settings = ReadServerSettings(GetComputerName());
    return IdentifyPeer(settings.allowedHost, addressNetworkOrder, 0, lookup).admitted;
}

void ServiceLoop(ServiceState& state) {
    while (state.running) {
        while (state.hooks.isPlayerRunning()) {
            if (!state.wakeup.SleepFor(state.playerPoll))
                break;
        }
        if (!state.running)
            break;

        const std::uint16_t serverPort = state.hooks.serverPort();
        if (!state.listener.Listen(serverPort)) {
            // Someone else holds the port (or it lingers after the plug-in):
            // try again soon, without spinning.
            state.wakeup.SleepFor(LISTEN_RETRY);
            continue;
        }
        // The window may have closed the sockets just before this listen.
        if (!state.running)
            break;
        const SocketHandle handle = state.listener.Accept();
        if (handle == INVALID_SOCKET_HANDLE)
            continue;
        LeaveNothingBehindOnClose(handle);
        state.connection.Close();
        state.connection.Attach(handle);
        if (!state.running)
            break;

        TcpEnd peer;
        TcpEnd server;
        const bool known = state.connection.PeerAddress(peer.addressNetworkOrder, peer.port) &&
                           state.connection.LocalAddress(server.addressNetworkOrder, server.port);
        const std::uint32_t address = peer.addressNetworkOrder;
        const PeerRights rights =
            known ? RightsOf(address, state.hooks.isPeerAdmitted(address, *state.hooks.nameLookup),
                             IsLoopbackAddress(address) && state.hooks.isOwnUsersPeer(peer, server))
                  : PeerRights{};
        if (!ShouldServe(rights)) {
            // A peer's doing, not a fault: info, switched on when wanted.
            qCInfo(logLauncher, "refused %s: neither the allowed host nor this user's",
                   FormatDottedAddress(address).c_str());
        } else if (Serve(state, rights) == ServeResult::CommandDone) {
            continue;
        }
        state.connection.Close();
        state.listener.Close();
    }
    state.stopped.Set();
}

LauncherService::LauncherService(ServiceHooks hooks, std::chrono::milliseconds playerPoll,
                                 std::chrono::milliseconds releaseHold)
    : state_(std::make_shared<ServiceState>(std::move(hooks), playerPoll, releaseHold)) {
    assert(playerPoll.count() >= 0 && releaseHold.count() >= 0);
    assert(state_->hooks.nameLookup);
}

LauncherService::~LauncherService() {
    // A loop that overran Stop's wait (inside a name lookup or a store
    // read) ends once that returns; it must not outlive what it uses.
    Stop();
    if (thread_.joinable())
        thread_.join();
}

void LauncherService::Start() {
    if (thread_.joinable())
        return;
    state_->running = true;
    state_->stopped.Reset();
    state_->wakeup.Clear();
    state_->hooks.nameLookup->Resume();
    // The thread shares ownership of the state, so that a loop that outlives
    // Stop's wait never touches freed memory.
    thread_ = std::thread([state = state_] { ServiceLoop(*state); });
}

bool LauncherService::Stop(std::chrono::milliseconds wait) {
    if (!thread_.joinable())
        return true;
    state_->running = false;
    state_->wakeup.RequestStop();
    // The resolver's own time-outs would outlast the wait.
    state_->hooks.nameLookup->Cancel();
    state_->listener.Close();
    state_->connection.Close();
    if (state_->stopped.Wait(wait)) {
        thread_.join();
        return true;
    }
    return false;
}

bool LauncherService::IsRunning() const {
    return thread_.joinable() && state_->running;
}

}  // namespace zorva
