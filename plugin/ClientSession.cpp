#include "plugin/ClientSession.h"

#include <array>
#include <cassert>
#include <chrono>

#include "common/ServedConnection.h"
#include "platform/qt/Logging.h"
#include "plugin/LauncherPort.h"
#include "protocol/Packet.h"

namespace zorva {

namespace {

// A failed Accept leaves the listener closed; the loop waits this long
// before it listens again rather than spinning on the dead socket.
constexpr std::chrono::milliseconds ACCEPT_RETRY_PAUSE{1000};

const char* const NO_WINDOW_TEXT = "Konnte Winamp Fenster nicht finden :-(";
const char* const LISTEN_FAILED_TEXT = "Der Zorva-Server konnte nicht gestartet werden: ";

}  // namespace

ClientSession::ClientSession(const ServerEnvironment& env, std::uint16_t serverPort,
                             std::string allowedHost, NameLookup& lookup, PlayerLink& player,
                             ClientChannel& channel)
    : env_(env),
      serverPort(serverPort),
      allowedHost(std::move(allowedHost)),
      lookup_(lookup),
      playerWindow(player),
      channel_(channel) {
    // With no host allowed the lifecycle starts no session at all.
    assert(!this->allowedHost.empty());
}

void ClientSession::ServerLoop() {
    const HWND window = FindPlayerWindow(env_);
    if (!window) {
        Tell(env_, NO_WINDOW_TEXT, PromptIcon::Error);
        serverRunning = false;
        return;
    }
    playerWindow.SetWindow(window);
    playerVersion = static_cast<std::uint32_t>(playerWindow.Ipc(IPC_GETVERSION));

    if (!OpenListener() && !TakePortFromLauncher()) {
        if (serverRunning)
            Tell(env_, LISTEN_FAILED_TEXT + listener.ErrorText(), PromptIcon::Error);
        serverRunning = false;
        return;
    }

    while (serverRunning) {
        const SocketHandle connection = listener.Accept();
        if (connection == INVALID_SOCKET_HANDLE) {
            if (stop_.SleepFor(ACCEPT_RETRY_PAUSE))
                OpenListener();
            continue;
        }
        ServeConnection(connection);
    }
}

void ClientSession::Stop() {
    {
        std::lock_guard lock(listenerMutex_);
        serverRunning = false;
        listener.Close();  // wakes the accept
    }
    stop_.RequestStop();
    // The resolver's own time-outs would hold the server thread for seconds.
    lookup_.Cancel();
}

bool ClientSession::OpenListener() {
    std::lock_guard lock(listenerMutex_);
    return serverRunning && listener.Listen(serverPort);
}

bool ClientSession::TakePortFromLauncher() {
    if (!serverRunning || listener.LastError() != WSAEADDRINUSE)
        return false;
    // One request, and no other until it is answered: the launcher answers
    // by closing its listener, so the port is free by then. Any other
    // holder keeps it, and the listen below reports that at once.
    const ReleaseAnswer answer = AskPortHolderToRelease(
        serverPort, std::chrono::steady_clock::now() + env_.handOverLimit, stop_);
    return answer != ReleaseAnswer::Stopped && OpenListener();
}

void ClientSession::ServeConnection(SocketHandle connection) {
    if (!channel_.Replace(connection))
        return;  // stopped meanwhile
    CNetSocket& client = channel_.Connection();

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    client.PeerAddress(address, port);
    // An address rule never reads the name, so the lookup and its wait are
    // spared. A lookup that gives up leaves the peer without a name.
    peer_ = IdentifyPeer(allowedHost, address, port, lookup_);
    if (!serverRunning)
        return;  // the lookup was cut short by the stop; the stop closes the connection

    if (!peer_.admitted) {
        // A peer's doing, not a fault: info, switched on when wanted.
        qCInfo(logPlugin, "refused %s:%u (%s): not the allowed host", peer_.dotted.c_str(),
               unsigned{peer_.port}, peer_.name.c_str());
        channel_.Refuse(EncodeHeader({PKT_REFUSED, REFUSED_MARKER}));
        return;
    }
    channel_.Greet(EncodeHello(playerVersion));
    CommandLoop();
}

void ClientSession::CommandLoop() {
    CNetSocket& client = channel_.Connection();
    std::array<std::uint8_t, MAX_DISCARD_BYTES> buffer{};
    while (serverRunning) {
        if (client.ReceiveExact(buffer.data(), COMMAND_PACKET_SIZE, RECEIVE_TIMEOUT) < 0) {
            if (client.LastError() == NETERR_TIMEOUT && serverRunning) {
                stop_.SleepFor(TIMEOUT_RETRY);
                continue;
            }
            return;  // the socket has closed itself
        }
        const CommandPacket command = DecodeCommand(buffer.data());
        switch (ClassifyArgument(command)) {
            case ArgumentRule::Discard:
                // ClassifyArgument sends anything the buffer cannot hold to
                // Disconnect.
                assert(command.argument <= buffer.size());
                // Bytes announced but not there in time would be read as
                // the next commands.
                if (client.ReceiveExact(buffer.data(), static_cast<int>(command.argument),
                                        RECEIVE_TIMEOUT) != static_cast<int>(command.argument)) {
                    qCInfo(logPlugin, "closed %s: command %u announced %u bytes that did not come",
                           peer_.dotted.c_str(), unsigned{command.code}, command.argument);
                    client.Close();
                    return;
                }
                break;
            case ArgumentRule::Disconnect:
                qCInfo(logPlugin, "closed %s: command %u announced %u bytes, more than allowed",
                       peer_.dotted.c_str(), unsigned{command.code}, command.argument);
                client.Close();
                return;
            case ArgumentRule::Dispatch:
                DispatchCommand(playerWindow, command, *this);
                channel_.RequestStatusForCommand();
                break;
        }
    }
}

void ClientSession::SendPlaylist() {
    channel_.StreamPlaylist(playerWindow);
}

}  // namespace zorva
