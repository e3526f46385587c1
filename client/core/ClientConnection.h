#pragma once
// The handheld client's connection to the plug-in: connect attempts (with
// Wake-on-LAN and the launcher's start request first when configured), the
// receive loop with its status fields, commands, and the end of a
// connection. No windows: it speaks to the user through the Prompter and
// tells its owner of changes through the ConnectionObserver.
//
// Threads: every public method may be called from any thread unless its
// comment says otherwise. Internally one connect thread per attempt and one
// receive thread per connection; neither is ever killed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "client/core/ClientStatus.h"
#include "client/core/ConnectionObserver.h"
#include "client/core/ConnectionSettings.h"
#include "common/CNetSocket.h"
#include "common/StopSignal.h"
#include "common/ThreadSafety.h"
#include "platform/Event.h"
#include "protocol/MessageCodes.h"

namespace zorva {

class Prompter;
class WakeOnLanSender;

inline constexpr std::chrono::seconds CLIENT_TIMEOUT{5};
inline constexpr std::chrono::milliseconds START_PLAYER_RETRY{5000};
inline constexpr std::chrono::milliseconds START_PLAYER_HOLD{3000};
inline constexpr int RECEIVE_BUFFER_SIZE = MAX_STATUS_PAYLOAD;
inline constexpr std::chrono::milliseconds DISCONNECT_WAIT{1000};

class ClientConnection {
public:
    ClientConnection(Prompter& prompter, ConnectionObserver& observer,
                     const ConnectionSettingsSource& settings, WakeOnLanSender& wakeOnLan);
    // Runs CloseConnection.
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Starts a connect attempt in its own thread; ignored while one runs.
    // The attempt does nothing when a connection already stands.
    void StartConnect();

    // Ends the connection (and a start request retry that is waiting): the
    // socket is closed so the receive thread ends, the status is reset and
    // the display shows no connection. Waits up to DISCONNECT_WAIT for the
    // receive thread; not from the receive thread.
    void Disconnect();

    // What closing the main window does: cancels an attempt, closes the
    // connection without resetting the status, and joins every thread. The
    // owner's thread, once; later calls do nothing.
    void CloseConnection();

    // Sends one CommandPacket. Without a connection, first asks whether to
    // connect (and starts an attempt on Yes); false when nothing was sent.
    bool SendCommand(std::uint16_t code, std::uint32_t argument);

    // The one-shot CMD_START_PLAYER to the launcher's port. Blocks for the
    // connect and START_PLAYER_HOLD; true when the port accepted.
    bool RequestPlayerStart();

    bool Connected() const;
    // Connected, and the plug-in has not hung up; looks past unread data, so
    // it holds while the receive thread is busy elsewhere.
    bool StillConnected() const;
    int DisplayState() const;
    // Empty until a greeting arrived; never cleared.
    std::u16string PlayerVersionText() const;

    // A whole copy of the status fields, taken under their lock.
    ClientStatus Status() const;
    // Records accepted since construction; grows by one per accepted record.
    std::uint64_t AcceptedStatusCount() const;

    // The volume slider writes the shared volume.
    void SetVolume(std::int32_t volume);
    // Changes the status fields under their lock (the display's clock
    // advances `position` this way). `change` must not call back into this
    // object.
    void ModifyStatus(const std::function<void(ClientStatus&)>& change);

    // Pass-throughs for the connection information dialog.
    bool PeerAddress(std::uint32_t& addressNetworkOrder, std::uint16_t& port);
    std::uint32_t ByteCount(bool sent) const;

private:
    void ConnectThread();
    void ReceiveThread();
    bool RequestPlayerStartOn(CNetSocket& launcher, const StopSignal& stop);
    void ResetStatus();
    void SetDisplayState(int state);
    void JoinReceiveThread();
    void Say(const std::string& text);

    Prompter& prompter_;
    ConnectionObserver& observer_;
    const ConnectionSettingsSource& settings_;
    WakeOnLanSender& wakeOnLan_;

    CNetSocket serverSocket_;  // thread-safe itself; reused for every connection
    Mutex sendMutex_;          // keeps the 6-byte commands of two threads apart
    std::atomic<bool> connected_{false};
    std::atomic<int> displayState_{DISPLAY_NO_CONNECTION};
    std::atomic<bool> attemptRunning_{false};
    Event receiveDone_;
    // Ends an attempt's connects and its start request retries (Disconnect,
    // closing).
    StopSignal attemptStop_;
    StopSignal closing_;  // the program closes

    mutable Mutex statusMutex_;
    ClientStatus status_ GUARDED_BY(statusMutex_);
    std::u16string playerVersion_ GUARDED_BY(statusMutex_);
    std::uint64_t acceptedStatus_ GUARDED_BY(statusMutex_) = 0;

    Mutex threadMutex_;
    std::thread connectThread_ GUARDED_BY(threadMutex_);
    std::thread receiveThread_ GUARDED_BY(threadMutex_);
    bool closed_ GUARDED_BY(threadMutex_) = false;
};

}  // namespace zorva
