#pragma once
// One zorvactl run's client: the connection core with a prompter that never
// asks anyone, settings from the command line over the handheld's store, and
// waits with a deadline. Used from zorvactl's main thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "client/core/ClientConnection.h"
#include "client/core/WakeOnLan.h"
#include "common/ThreadSafety.h"
#include "platform/Prompter.h"
#include "tools/zorvactl/CtlWakeup.h"

namespace zorva {

// Prints every message to the error stream; answers OK, and No to every
// question, so nothing ever connects behind the caller's back; wakes
// `wakeup` after each. Thread-safe.
class ConsolePrompter : public Prompter {
public:
    ConsolePrompter(std::ostream& err, const CtlWakeup& wakeup) : err_(err), wakeup_(wakeup) {}
    PromptAnswer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                     PromptIcon icon) override EXCLUDES(mutex_);
    std::vector<std::string> Texts() const EXCLUDES(mutex_);
    bool Saw(std::string_view text) const EXCLUDES(mutex_);

private:
    std::ostream& err_;
    const CtlWakeup& wakeup_;
    // Also keeps two messages' lines on `err_` apart.
    mutable Mutex mutex_;
    std::vector<std::string> texts_ GUARDED_BY(mutex_);
};

// Host and port as given, else from the store; never Wake-on-LAN or a start
// request before connecting (those are commands of their own).
class CtlSettings : public ConnectionSettingsSource {
public:
    CtlSettings(std::optional<std::string> host, std::optional<std::uint16_t> port)
        : host_(std::move(host)), port_(port) {}
    ConnectionSettings Read() const override;

private:
    const std::optional<std::string> host_;
    const std::optional<std::uint16_t> port_;
};

// Notes when a connection has ended, keeps every accepted status record in
// arrival order, and collects the playlist the plug-in streams (choosing
// nothing); wakes `wakeup` after each change. Called on the client's worker
// threads; readers on any thread.
class CtlObserver : public ConnectionObserver {
public:
    explicit CtlObserver(const CtlWakeup& wakeup) : wakeup_(wakeup) {}
    void Watch(const ClientConnection* connection) { connection_ = connection; }
    void RepaintNow() override EXCLUDES(mutex_);
    std::optional<std::uint32_t> PickPlaylistEntry(std::vector<std::u16string> entries) override
        EXCLUDES(mutex_);
    void PlaylistCutShort() override EXCLUDES(mutex_);

    // True once the display went back to "no connection" after an attempt.
    bool Ended() const { return ended_; }
    // The playlist, and whether it broke off before its end.
    std::optional<std::vector<std::u16string>> TakePlaylist(bool& cutShort) EXCLUDES(mutex_);
    // The records accepted since the last call, oldest first.
    std::deque<ClientStatus> TakeRecords() EXCLUDES(mutex_);

private:
    const CtlWakeup& wakeup_;
    std::atomic<const ClientConnection*> connection_{nullptr};
    std::atomic<bool> begun_{false};
    std::atomic<bool> ended_{false};
    Mutex mutex_;
    std::optional<std::vector<std::u16string>> playlist_ GUARDED_BY(mutex_);
    bool playlistCutShort_ GUARDED_BY(mutex_) = false;
    std::deque<ClientStatus> records_ GUARDED_BY(mutex_);
    std::uint64_t recordsSeen_ GUARDED_BY(mutex_) = 0;
};

enum class WaitResult { Ok, Refused, NoConnection, TimedOut, Interrupted, CutShort };

class CtlSession {
public:
    // `interrupt` (may be null) ends any wait once requested.
    CtlSession(std::ostream& err, std::optional<std::string> host,
               std::optional<std::uint16_t> port, UdpDestination wakeTo,
               std::chrono::seconds timeout, CtlInterrupt* interrupt = nullptr);

    // Connects and waits for the plug-in's greeting.
    WaitResult Connect();
    // Drops the records taken so far and sends a code the plug-in does not
    // know, which makes a status record due at once.
    bool SendProbe();
    // Provokes a status record (a code the plug-in does not know makes one
    // due at once) and waits for it.
    WaitResult RequestStatus(ClientStatus& status);
    // Waits for the records accepted since the last call; with `forever`
    // until one comes, the connection ends or the run is interrupted.
    WaitResult WaitForRecords(std::deque<ClientStatus>& records, bool forever);
    // CutShort with the entries that did arrive when the stream broke off.
    WaitResult FetchPlaylist(std::vector<std::u16string>& entries);

    ClientConnection& Connection() { return connection_; }
    ConsolePrompter& Prompter() { return prompter_; }
    WakeOnLanSender& WakeOnLan() { return wakeOnLan_; }

private:
    // Looks again whenever the connection's threads, the prompter or the
    // interrupt report a change; sleeps in between.
    template <typename Done>
    WaitResult WaitFor(Done done, bool forever);

    CtlWakeup ownWakeup_;
    CtlInterrupt* const interrupt_;
    CtlWakeup& wakeup_;  // the interrupt's, else ownWakeup_
    ConsolePrompter prompter_;
    CtlSettings settings_;
    CtlObserver observer_;
    WakeOnLanSender wakeOnLan_;
    const std::chrono::seconds timeout_;
    ClientConnection connection_;  // last: its threads end before the rest goes
};

// A code outside the message table: the plug-in carries out nothing for
// it but makes the next status record due at once.
inline constexpr std::uint16_t STATUS_PROBE_CODE = 0x0000;

}  // namespace zorva
