/*
 * Runs one zorvactl client session: ConsolePrompter keeps and prints every message the connection
 * core raises and answers it without asking anyone; CtlSettings lays the command-line host and
 * port over the stored settings; CtlObserver, called on the connection's threads, copies each
 * newly accepted status record and the streamed playlist under its mutex. Each CtlSession
 * operation sends its command and then loops in WaitFor, testing its condition again whenever the
 * shared CtlWakeup fires. It stops when the condition holds, or when the run is refused, lost,
 * interrupted or out of time. Every producer notifies that one wakeup after changing its state, so
 * the waiting thread sleeps between changes.
 */
#include "tools/zorvactl/CtlSession.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <utility>

#include "client/core/ClientMessages.h"
#include "protocol/AnsiText.h"
#include "protocol/MessageCodes.h"

namespace zorva {

// The text is stored before anything else sees it, so a wait that tests Saw (MSG_REFUSED, say)
// after the Notify below finds it. A YesNo question gets No; every other button set gets Ok.
PromptAnswer ConsolePrompter::Ask(std::string_view text, std::string_view /*caption*/,
                                  PromptButtons buttons, PromptIcon /*icon*/) {
    {
        std::lock_guard lock(mutex_);
        texts_.emplace_back(text);
        err_ << "zorvactl: " << text << std::endl;
    }
    // Notifies only after the lock is released, so the woken thread can take the mutex in Saw at
    // once.
    wakeup_.Notify();
    return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Ok;
}

std::vector<std::string> ConsolePrompter::Texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

// Compares whole texts only: a message that merely contains `text` does not count.
bool ConsolePrompter::Saw(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& seen : texts_) {
        if (seen == text) {
            return true;
        }
    }
    return false;
}

// Reads the store again on each call, so anything not given on the command line comes from the
// stored settings. Wake-on-LAN and the start request are always switched off here.
ConnectionSettings CtlSettings::Read() const {
    ConnectionSettings settings = StoreConnectionSettings().Read();
    if (host_) {
        settings.remoteHost = Utf8ToUtf16(*host_);
    }
    if (port_) {
        settings.remotePort = *port_;
    }
    settings.wakeOnLan = 0;
    settings.startWinamp = 0;
    return settings;
}

// Does nothing until Watch has been called. `ended_` needs `begun_` first, so a "no connection"
// display shown before any attempt does not count as an ended connection.
void CtlObserver::RepaintNow() {
    const ClientConnection* connection = connection_;
    if (!connection) {
        return;
    }
    const int state = connection->DisplayState();
    if (state == DISPLAY_CONNECTING) {
        begun_ = true;
    } else if (state == DISPLAY_NO_CONNECTION && begun_) {
        ended_ = true;
    }
    {
        // The receive thread repaints right after it took a record and
        // before it reads the next, so this copy is that record.
        std::lock_guard lock(mutex_);
        // The accepted-record count filters out repaints that bring no new record. For example, a
        // count of 3 with recordsSeen_ at 2 copies Status() once and sets recordsSeen_ to 3; a
        // second repaint at 3 adds nothing.
        const std::uint64_t count = connection->AcceptedStatusCount();
        if (count > recordsSeen_) {
            recordsSeen_ = count;
            records_.push_back(connection->Status());
        }
    }
    wakeup_.Notify();
}

// Leaves `records_` empty, so the next call returns only records accepted after this one.
std::deque<ClientStatus> CtlObserver::TakeRecords() {
    std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
}

// Replaces any list not yet taken. Returns no choice, so the connection core is never asked to
// play an entry.
std::optional<std::uint32_t> CtlObserver::PickPlaylistEntry(std::vector<std::u16string> entries) {
    {
        std::lock_guard lock(mutex_);
        playlist_ = std::move(entries);
    }
    wakeup_.Notify();
    return std::nullopt;
}

void CtlObserver::PlaylistCutShort() {
    {
        std::lock_guard lock(mutex_);
        playlistCutShort_ = true;
    }
    wakeup_.Notify();
}

std::optional<std::vector<std::u16string>> CtlObserver::TakePlaylist(bool& cutShort) {
    std::lock_guard lock(mutex_);
    // The break-off is reported before the list it belongs to: it stays
    // until the list is taken with it.
    auto playlist = std::move(playlist_);
    // A moved-from optional still holds a value, so it is reset; otherwise the next call would
    // return an empty list as if one had arrived.
    playlist_.reset();
    // The flag is consumed only together with a list; without a list it stays set for the list it
    // belongs to.
    cutShort = playlist && std::exchange(playlistCutShort_, false);
    return playlist;
}

// With an interrupt, its wakeup is used, so a signal's Notify also ends the session's waits.
CtlSession::CtlSession(std::ostream& err, std::optional<std::string> host,
                       std::optional<std::uint16_t> port, UdpDestination wakeTo,
                       std::chrono::seconds timeout, CtlInterrupt* interrupt)
    : interrupt_(interrupt),
      wakeup_(interrupt ? interrupt->wakeup : ownWakeup_),
      prompter_(err, wakeup_),
      settings_(std::move(host), port),
      observer_(wakeup_),
      wakeOnLan_(prompter_, wakeTo),
      timeout_(timeout),
      connection_(prompter_, observer_, settings_, wakeOnLan_) {
    // Called only here because `connection_` is constructed last of all members.
    observer_.Watch(&connection_);
}

template <typename Done>
WaitResult CtlSession::WaitFor(Done done, bool forever) {
    // The deadline is fixed once on entry, so wake-ups do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    bool sawConnection = false;
    for (;;) {
        // The failures are read before `done`, so whatever arrived before a
        // connection ended is still taken.
        const bool refused = prompter_.Saw(MSG_REFUSED);
        const bool connected = connection_.Connected();
        sawConnection = sawConnection || connected;
        // Before any connection is seen, only the observer's ended flag counts as a loss, so a
        // connection still being set up is not one. After a connection has been seen, any
        // disconnected reading is.
        const bool lost = !connected && (sawConnection || observer_.Ended());
        if (done()) {
            return WaitResult::Ok;
        }
        if (refused) {
            return WaitResult::Refused;
        }
        if (lost) {
            return WaitResult::NoConnection;
        }
        if (interrupt_ && interrupt_->requested) {
            return WaitResult::Interrupted;
        }
        std::optional<std::chrono::milliseconds> left;
        if (!forever) {
            // Rounds up, so 0.4 ms left becomes 1 ms rather than 0, and the wait does not time out
            // before the deadline.
            left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                std::chrono::steady_clock::now());
            if (left->count() <= 0) {
                return WaitResult::TimedOut;
            }
        }
        // The result is ignored: after a wake-up or a timeout, every condition is tested again at
        // the top of the loop.
        wakeup_.Wait(left);
    }
}

WaitResult CtlSession::Connect() {
    connection_.StartConnect();
    // Done only once the player's version text has arrived; an open connection alone is not
    // enough.
    return WaitFor(
        [&] { return connection_.Connected() && !connection_.PlayerVersionText().empty(); }, false);
}

bool CtlSession::SendProbe() {
    // Drops records already queued, so they are not taken for the probe's answer.
    observer_.TakeRecords();
    return connection_.SendCommand(STATUS_PROBE_CODE, 0);
}

WaitResult CtlSession::RequestStatus(ClientStatus& status) {
    if (!SendProbe()) {
        return WaitResult::NoConnection;
    }
    std::deque<ClientStatus> records;
    const WaitResult result = WaitForRecords(records, false);
    if (result == WaitResult::Ok) {
        // Several records may arrive in one wake-up; the newest one is used. `status` is left as
        // it was unless the result is Ok.
        status = records.back();
    }
    return result;
}

WaitResult CtlSession::WaitForRecords(std::deque<ClientStatus>& records, bool forever) {
    return WaitFor(
        [&] {
            // Overwritten on each check, so `records` is non-empty only when the result is Ok.
            records = observer_.TakeRecords();
            return !records.empty();
        },
        forever);
}

WaitResult CtlSession::FetchPlaylist(std::vector<std::u16string>& entries) {
    bool cutShort = false;
    // Discards any list left from an earlier request before the new one is sent.
    observer_.TakePlaylist(cutShort);
    if (!connection_.SendCommand(CMD_GET_PLAYLIST, 0)) {
        return WaitResult::NoConnection;
    }
    std::optional<std::vector<std::u16string>> playlist;
    const WaitResult result = WaitFor(
        [&] {
            playlist = observer_.TakePlaylist(cutShort);
            return playlist.has_value();
        },
        false);
    if (playlist) {
        entries = std::move(*playlist);
    }
    // CutShort replaces only Ok; every other failure is reported as it is.
    return result == WaitResult::Ok && cutShort ? WaitResult::CutShort : result;
}

}  // namespace zorva
