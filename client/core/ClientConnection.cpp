/*
 * Keeps one client's TCP link to the player and the state shown from it. StartConnect runs
 * ConnectThread, which may wake the host and ask for the player to start, then connects and starts
 * ReceiveThread. ReceiveThread reads packet headers and passes status records, greetings, refusals
 * and playlists on to the status, the observer or the prompter. connected_ is the flag both
 * threads and the callers test; status_, playerVersion_ and acceptedStatus_ sit under
 * statusMutex_, and both thread handles under threadMutex_. Disconnect and CloseConnection clear
 * connected_ before closing the socket, and CloseConnection runs once and joins both threads.
 */
#include "client/core/ClientConnection.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <vector>

#include "client/core/ClientMessages.h"
#include "client/core/PlaylistReception.h"
#include "client/core/StreamReader.h"
#include "client/core/WakeOnLan.h"
#include "common/SendOneHeader.h"
#include "platform/Prompter.h"
#include "protocol/AnsiText.h"
#include "protocol/ByteOrder.h"
#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva {

namespace {

// Pause before the reader's next loop test, after a read time-out or after a failure once
// connected_ was already cleared; in the second case that test then ends the thread.
constexpr std::chrono::milliseconds RETRY_READ{20};

}  // namespace

ClientConnection::ClientConnection(Prompter& prompter, ConnectionObserver& observer,
                                   const ConnectionSettingsSource& settings,
                                   WakeOnLanSender& wakeOnLan)
    : prompter_(prompter), observer_(observer), settings_(settings), wakeOnLan_(wakeOnLan) {}

ClientConnection::~ClientConnection() {
    CloseConnection();
}

void ClientConnection::StartConnect() {
    std::lock_guard lock(threadMutex_);
    // The exchange lets only one attempt run at a time, so a second call during an attempt returns
    // at once; closed_ keeps attempts from starting after CloseConnection.
    if (closed_ || attemptRunning_.exchange(true)) {
        return;
    }
    // The previous attempt cleared attemptRunning_ as its last step.
    if (connectThread_.joinable()) {
        connectThread_.join();
    }
    // Cleared so that a stop requested by an earlier Disconnect does not cut this new attempt
    // short.
    attemptStop_.Clear();
    connectThread_ = std::thread(&ClientConnection::ConnectThread, this);
}

void ClientConnection::Disconnect() {
    // The stop is requested even when not yet connected, so an attempt that is still connecting
    // ends too.
    attemptStop_.RequestStop();
    if (!connected_.exchange(false)) {
        return;
    }
    // connected_ is cleared before the close, so the reader takes its failed
    // read for the user's doing, not a loss. It ends at its next loop test
    // and is joined before the next connection.
    serverSocket_.Close();
    // The wait is bounded by DISCONNECT_WAIT; the reader sets receiveDone_ as its last step.
    receiveDone_.Wait(DISCONNECT_WAIT);
    ResetStatus();
    SetDisplayState(DISPLAY_NO_CONNECTION);
}

void ClientConnection::CloseConnection() {
    std::thread connectThread;
    {
        std::lock_guard lock(threadMutex_);
        if (closed_) {
            return;
        }
        closed_ = true;
        // The handle is moved out under the lock and joined outside it, because ConnectThread
        // takes threadMutex_ at its end to store the reader; joining while holding it could
        // deadlock.
        connectThread = std::move(connectThread_);
    }
    attemptStop_.RequestStop();
    // closing_ also ends the sleeps of a RequestPlayerStart running on another thread.
    closing_.RequestStop();
    if (connected_.exchange(false)) {
        serverSocket_.Close();
        receiveDone_.Wait(DISCONNECT_WAIT);
    }
    // The stop ends the attempt's connects, also one without a time-out (a
    // dotted address, the start request), and its sleeps.
    if (connectThread.joinable()) {
        connectThread.join();
    }
    // An attempt that connected just before it saw the stop has already
    // closed again; this only guards the reader it may have started.
    serverSocket_.Close();
    connected_ = false;
    // Joined only after the connect thread has ended, so no new reader can be stored after this
    // point.
    JoinReceiveThread();
}

bool ClientConnection::SendCommand(std::uint16_t code, std::uint32_t argument) {
    if (!connected_) {
        // StartConnect only launches the attempt, so connected_ is usually still false just after
        // and the command is not sent; it is not queued either.
        if (prompter_.Ask(MSG_ASK_CONNECT, CLIENT_CAPTION, PromptButtons::YesNo,
                          PromptIcon::Question) == PromptAnswer::Yes) {
            StartConnect();
        }
        if (!connected_) {
            return false;
        }
    }
    const auto packet = EncodeCommand({code, argument});
    int sent;
    {
        // The reader thread also sends (CMD_PLAY_ENTRY after a playlist), so the mutex keeps two
        // packets' bytes from interleaving.
        std::lock_guard lock(sendMutex_);
        sent = serverSocket_.SendExact(packet.data(), COMMAND_PACKET_SIZE, CLIENT_TIMEOUT);
    }
    if (sent == COMMAND_PACKET_SIZE) {
        return true;
    }
    Say(MSG_ERROR_PREFIX + Utf16ToUtf8(serverSocket_.ErrorText()));
    return false;
}

bool ClientConnection::RequestPlayerStart() {
    CNetSocket launcher;
    return RequestPlayerStartOn(launcher, closing_);
}

bool ClientConnection::RequestPlayerStartOn(CNetSocket& launcher, const StopSignal& stop) {
    const ConnectionSettings settings = settings_.Read();
    const std::string host = Utf16ToAnsi(settings.remoteHost);
    // The callback holds the connection for START_PLAYER_HOLD between sends; a stop cuts that hold
    // short.
    return SendOneHeader(
        launcher, host.c_str(), static_cast<std::uint16_t>(settings.remotePort),
        {CMD_START_PLAYER, 0}, [&stop] { stop.SleepFor(START_PLAYER_HOLD); }, &stop);
}

bool ClientConnection::Connected() const {
    return connected_;
}

bool ClientConnection::StillConnected() const {
    // Also notices a close by the peer that the reader has not yet turned into a loss.
    return connected_ && !serverSocket_.PeerClosed();
}

int ClientConnection::DisplayState() const {
    return displayState_;
}

std::u16string ClientConnection::PlayerVersionText() const {
    std::lock_guard lock(statusMutex_);
    return playerVersion_;
}

ClientStatus ClientConnection::Status() const {
    std::lock_guard lock(statusMutex_);
    return status_;
}

std::uint64_t ClientConnection::AcceptedStatusCount() const {
    std::lock_guard lock(statusMutex_);
    return acceptedStatus_;
}

void ClientConnection::SetVolume(std::int32_t volume) {
    std::lock_guard lock(statusMutex_);
    status_.volume = volume;
}

void ClientConnection::ModifyStatus(const std::function<void(ClientStatus&)>& change) {
    std::lock_guard lock(statusMutex_);
    change(status_);
}

bool ClientConnection::PeerAddress(std::uint32_t& addressNetworkOrder, std::uint16_t& port) {
    return serverSocket_.PeerAddress(addressNetworkOrder, port);
}

std::uint32_t ClientConnection::ByteCount(bool sent) const {
    return serverSocket_.ByteCount(sent);
}

void ClientConnection::ConnectThread() {
    // The guard clears attemptRunning_ on every return path, and because it is destroyed last,
    // only after the reader handle is stored and threadMutex_ released.
    struct AttemptEnd {
        std::atomic<bool>& running;
        ~AttemptEnd() { running = false; }
    } attemptEnd{attemptRunning_};

    if (connected_) {
        return;
    }
    SetDisplayState(DISPLAY_CONNECTING);
    const ConnectionSettings options = settings_.Read();
    if (options.wakeOnLan != 0) {
        wakeOnLan_.SendWakeOnLan();
    }
    if (options.startWinamp != 0) {
        CNetSocket launcher;
        // Retries every START_PLAYER_RETRY until a request succeeds; a false from SleepFor ends
        // the retries, and the stop test below then ends the attempt.
        while (!RequestPlayerStartOn(launcher, attemptStop_)) {
            if (!attemptStop_.SleepFor(START_PLAYER_RETRY)) {
                break;
            }
        }
    }
    if (attemptStop_.StopRequested()) {
        SetDisplayState(DISPLAY_NO_CONNECTION);
        return;
    }

    // A reader of an earlier connection must be gone before this one reads.
    JoinReceiveThread();
    // Read again so the connect uses the settings as they stand after the wake and start steps.
    const ConnectionSettings target = settings_.Read();
    const std::string host = Utf16ToAnsi(target.remoteHost);
    const bool ok =
        serverSocket_.Connect(host.c_str(), static_cast<std::uint16_t>(target.remotePort),
                              CLIENT_TIMEOUT, IPPROTO_TCP_NUMBER, &attemptStop_);
    if (!ok) {
        // Read before the display changes: a caller that closes as soon as it
        // sees "no connection" must not swallow the reason.
        const bool cutShort = attemptStop_.StopRequested();
        SetDisplayState(DISPLAY_NO_CONNECTION);
        if (cutShort) {
            return;  // a disconnect or the close cut the connect short
        }
        Say(MSG_CONNECT_FAILED_PREFIX + Utf16ToUtf8(serverSocket_.ErrorText()) +
            MSG_CONNECT_FAILED_SUFFIX);
        return;
    }
    // A stop that came just after a successful connect: the socket is closed before any reader
    // starts.
    if (attemptStop_.StopRequested()) {
        serverSocket_.Close();
        SetDisplayState(DISPLAY_NO_CONNECTION);
        return;
    }
    // Reset before connected_ is set, so a Disconnect from here on waits for this reader's end and
    // not an earlier one's.
    receiveDone_.Reset();
    connected_ = true;
    SetDisplayState(DISPLAY_WAITING);
    std::lock_guard lock(threadMutex_);
    receiveThread_ = std::thread(&ClientConnection::ReceiveThread, this);
}

void ClientConnection::ReceiveThread() {
    // Zeroed once: a short greeting takes its version from what the buffer
    // held before.
    std::vector<std::uint8_t> buffer(RECEIVE_BUFFER_SIZE, 0);
    StreamReader reader(serverSocket_);
    while (connected_) {
        // A time-out keeps the loop going. On any other error, the compare-exchange lets only one
        // of reader and Disconnect treat the end as its own, so a loss is reported once.
        if (reader.ReceiveExact(buffer.data(), HEADER_SIZE, CLIENT_TIMEOUT) == -1) {
            bool wasConnected = true;
            if (serverSocket_.LastError() != NETERR_TIMEOUT &&
                connected_.compare_exchange_strong(wasConnected, false)) {
                displayState_ = DISPLAY_NO_CONNECTION;
                ResetStatus();
                observer_.RepaintNow();
            } else {
                std::this_thread::sleep_for(RETRY_READ);
            }
            continue;
        }
        const PacketHeader header = DecodeHeader(buffer.data());
        // Such packets carry nothing, so only the header is consumed; PKT_PLAYLIST_BEGIN is kept
        // because its entries follow as separate packets.
        if (header.length == 0 && header.code != PKT_PLAYLIST_BEGIN) {
            continue;
        }
        if (header.code == PKT_STATUS) {
            if (header.length > RECEIVE_BUFFER_SIZE) {
                // A payload too large for the buffer ends the connection and the reader;
                // receiveDone_ is still set after the loop.
                serverSocket_.Close();
                connected_ = false;
                Say(MSG_BUFFER_TOO_SMALL);
                break;
            }
            assert(header.length <= buffer.size());
            if (reader.ReceiveExact(buffer.data(), header.length, CLIENT_TIMEOUT) !=
                header.length) {
                // A short read leaves status_ untouched and the loop carries on with the next
                // header.
                Say(MSG_STREAM_BROKEN);
                continue;
            }
            int count;
            {
                std::lock_guard lock(statusMutex_);
                // Only a record yielding all STATUS_FIELD_COUNT fields counts as accepted; with
                // fewer, acceptedStatus_ stays as it was and the user is told the format is wrong.
                count = ApplyStatusPayload(status_, buffer.data(), header.length);
                if (count == STATUS_FIELD_COUNT) {
                    ++acceptedStatus_;
                }
            }
            if (count == STATUS_FIELD_COUNT) {
                SetDisplayState(DISPLAY_STATUS);
            } else {
                Say(MSG_WRONG_FORMAT);
            }
        } else if (header.code == PKT_HELLO) {
            // A greeting longer than the buffer is read whole elsewhere, so
            // the stream stays in step and nothing is written past the end.
            std::vector<std::uint8_t> large;
            std::uint8_t* target = buffer.data();
            if (header.length > RECEIVE_BUFFER_SIZE) {
                large.assign(header.length, 0);
                target = large.data();
            }
            assert(header.length <= std::max(buffer.size(), large.size()));
            if (reader.ReceiveExact(target, header.length, CLIENT_TIMEOUT) == header.length) {
                {
                    std::lock_guard lock(statusMutex_);
                    // The version comes from the payload's first four bytes, read little-endian.
                    playerVersion_ = zorva::PlayerVersionText(ReadLittleEndian32(target));
                }
                // Whoever waits for the greeting need not wait for a record.
                observer_.RepaintNow();
            }
        } else if (IsRefusal(header)) {
            Say(MSG_REFUSED);
        } else if (header.code == PKT_PLAYLIST_BEGIN) {
            bool complete = false;
            // complete is false when the playlist ended early; the observer still gets the entries
            // it did receive, and a chosen index is sent back as CMD_PLAY_ENTRY from this thread.
            std::vector<std::u16string> entries = ReceivePlaylist(reader, complete);
            if (!complete) {
                observer_.PlaylistCutShort();
            }
            if (const auto chosen = observer_.PickPlaylistEntry(std::move(entries))) {
                SendCommand(CMD_PLAY_ENTRY, *chosen);
            }
        }
        // Any other code: only its header is consumed.
    }
    // Set on every exit from the loop, including the break above.
    receiveDone_.Set();
}

void ClientConnection::ResetStatus() {
    std::lock_guard lock(statusMutex_);
    ResetStatusFields(status_);
}

void ClientConnection::SetDisplayState(int state) {
    // Called from either thread; each change triggers a repaint straight away.
    displayState_ = state;
    observer_.RepaintNow();
}

void ClientConnection::JoinReceiveThread() {
    std::thread reader;
    {
        std::lock_guard lock(threadMutex_);
        // Moved out under the lock and joined outside it, as in CloseConnection, so ConnectThread
        // can still take threadMutex_ meanwhile.
        reader = std::move(receiveThread_);
    }
    if (reader.joinable()) {
        reader.join();
    }
}

void ClientConnection::Say(const std::string& text) {
    // Messages use the prompter with only an OK button; its answer is ignored.
    prompter_.Ask(text, CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::None);
}

}  // namespace zorva
