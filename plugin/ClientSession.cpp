#include "plugin/ClientSession.h"

#include <array>
#include <chrono>

#include "plugin/LauncherPort.h"
#include "protocol/Packet.h"

namespace zorva {

namespace {

constexpr int COMMAND_RETRY_PAUSE_MS = 20;
// A failed Accept leaves the listener closed; the loop waits this long
// before it listens again rather than spinning on the dead socket.
constexpr int ACCEPT_RETRY_PAUSE_MS = 1000;

const char* const NO_WINDOW_TEXT = "Konnte Winamp Fenster nicht finden :-(";
const char* const LISTEN_FAILED_TEXT = "Der Zorva-Server konnte nicht gestartet werden: ";

}  // namespace

void ClientSession::ServerLoop() {
    const HWND window = FindPlayerWindow(env);
    if (!window) {
        Tell(env, NO_WINDOW_TEXT, PromptIcon::Error);
        serverRunning = 0;
        return;
    }
    playerWindow.SetWindow(window);
    playerVersion = static_cast<std::uint32_t>(playerWindow.Ipc(IPC_GETVERSION));

    if (!OpenListener() && !TakePortFromLauncher()) {
        if (serverRunning)
            Tell(env, LISTEN_FAILED_TEXT + listener.ErrorText(), PromptIcon::Error);
        serverRunning = 0;
        return;
    }

    while (serverRunning) {
        const SocketHandle connection = listener.Accept();
        if (connection == INVALID_SOCKET_HANDLE) {
            if (stop.SleepFor(ACCEPT_RETRY_PAUSE_MS))
                OpenListener();
            continue;
        }
        ServeConnection(connection);
    }
}

void ClientSession::Stop() {
    {
        std::lock_guard lock(listenerMutex);
        serverRunning = 0;
        listener.Close();  // wakes the accept
    }
    stop.RequestStop();
    // The resolver's own time-outs would hold the server thread for seconds.
    lookup.Cancel();
}

bool ClientSession::OpenListener() {
    std::lock_guard lock(listenerMutex);
    return serverRunning && listener.Listen(serverPort);
}

bool ClientSession::TakePortFromLauncher() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(env.handOverLimitMs);
    while (serverRunning && listener.LastError() == WSAEADDRINUSE &&
           std::chrono::steady_clock::now() < deadline) {
        ReleaseLauncherPort(stop);
        if (OpenListener())
            return true;
    }
    return false;
}

void ClientSession::ServeConnection(SocketHandle connection) {
    if (!channel.Replace(connection))
        return;  // stopped meanwhile
    CNetSocket& client = channel.Connection();

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    client.PeerAddress(address, port);
    const std::string dotted = FormatDottedAddress(address);
    // An address rule never reads the name, so the lookup and its wait are
    // spared. A lookup that gives up leaves the dotted text, which the rule
    // treats as a peer without a name.
    const std::string name =
        IsDottedAddress(allowedHost) ? dotted : LowerAnsi(ResolvePeerName(dotted, lookup));
    if (!serverRunning)
        return;  // the lookup was cut short by the stop; the stop closes the connection

    if (!IsPeerAdmitted(allowedHost, dotted, name)) {
        channel.Refuse(EncodeHeader({PKT_REFUSED, REFUSED_MARKER}));
        return;
    }
    channel.Greet(EncodeHello(playerVersion));
    CommandLoop();
}

void ClientSession::CommandLoop() {
    CNetSocket& client = channel.Connection();
    std::array<std::uint8_t, MAX_DISCARD_BYTES> buffer{};
    while (serverRunning) {
        if (client.ReceiveExact(buffer.data(), COMMAND_PACKET_SIZE, RECEIVE_TIMEOUT_S) < 0) {
            if (client.LastError() == NETERR_TIMEOUT && serverRunning) {
                stop.SleepFor(COMMAND_RETRY_PAUSE_MS);
                continue;
            }
            return;  // the socket has closed itself
        }
        const CommandPacket command = DecodeCommand(buffer.data());
        switch (ClassifyArgument(command)) {
            case ArgumentRule::Discard:
                // Bytes announced but not there in time would be read as
                // the next commands.
                if (client.ReceiveExact(buffer.data(), static_cast<int>(command.argument),
                                        RECEIVE_TIMEOUT_S) != static_cast<int>(command.argument)) {
                    client.Close();
                    return;
                }
                break;
            case ArgumentRule::Disconnect:
                client.Close();
                return;
            case ArgumentRule::Dispatch:
                DispatchCommand(playerWindow, command, *this);
                channel.MarkStatusDue();
                break;
        }
    }
}

void ClientSession::SendPlaylist() {
    channel.StreamPlaylist(playerWindow);
}

}  // namespace zorva
