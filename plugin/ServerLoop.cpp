// The server thread: find the player, listen, and serve one client at a
// time with the access check, the greeting and the command loop.

#include <array>
#include <chrono>

#include "common/PeerAccess.h"
#include "plugin/CServerApp.h"
#include "plugin/SendPlaylist.h"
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

void CServerApp::ServerLoop() {
    const HWND window = FindPlayerWindow();
    if (!window) {
        Tell(NO_WINDOW_TEXT, PromptIcon::Error);
        serverRunning = 0;
        serverDone.Set();
        return;
    }
    playerWindow.SetWindow(window);
    playerVersion = static_cast<std::uint32_t>(playerWindow.Ipc(IPC_GETVERSION));

    if (!OpenListener() && !TakePortFromLauncher()) {
        if (serverRunning)
            Tell(LISTEN_FAILED_TEXT + listener.ErrorText(), PromptIcon::Error);
        serverRunning = 0;
        serverDone.Set();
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
    serverDone.Set();
}

bool CServerApp::OpenListener() {
    std::lock_guard lock(socketMutex);
    return serverRunning && listener.Listen(serverPort);
}

bool CServerApp::TakePortFromLauncher() {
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

void CServerApp::ServeConnection(SocketHandle connection) {
    {
        std::lock_guard sendLock(sendMutex);
        std::lock_guard socketLock(socketMutex);
        if (!serverRunning) {
            CNetSocket late;
            late.Attach(connection);  // closed by its destructor
            return;
        }
        client.Close();
        greeted = 0;
        client.Attach(connection);
    }

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    client.PeerAddress(address, port);
    const std::string dotted = FormatDottedAddress(address);
    // An address rule never reads the name, so the lookup and its wait are
    // spared. A lookup that gives up leaves the dotted text, which the rule
    // treats as a peer without a name.
    const std::string name =
        IsDottedAddress(allowedHost) ? dotted : LowerAnsi(ResolvePeerName(dotted, Lookup()));
    if (!serverRunning)
        return;  // the lookup was cut short by the stop; the stop closes the connection

    if (!IsPeerAdmitted(allowedHost, dotted, name)) {
        std::lock_guard lock(sendMutex);
        const auto refused = EncodeHeader({PKT_REFUSED, REFUSED_MARKER});
        client.SendExact(refused.data(), static_cast<int>(refused.size()), SEND_TIMEOUT_S);
        client.Close();
        return;
    }
    {
        std::lock_guard lock(sendMutex);
        const auto hello = EncodeHello(playerVersion);
        client.SendExact(hello.data(), static_cast<int>(hello.size()), SEND_TIMEOUT_S);
        greeted = 1;
    }
    CommandLoop();
}

void CServerApp::CommandLoop() {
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
                MarkStatusDue();
                break;
        }
    }
}

bool CServerApp::SendPacket(std::span<const std::uint8_t> packet) {
    const auto length = static_cast<int>(packet.size());
    std::lock_guard lock(sendMutex);
    return client.SendExact(packet.data(), length, SEND_TIMEOUT_S) == length;
}

void CServerApp::MarkStatusDue() {
    {
        std::lock_guard lock(sendMutex);
        ++statusRequests;
        lastStatusTick = 0;
    }
    statusWake.Set();
}

void CServerApp::SendPlaylist() {
    ::zorva::SendPlaylist(playerWindow, *this, playlistBusy);
}

}  // namespace zorva
