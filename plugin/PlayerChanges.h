#pragma once
// Tells one of the plug-in's threads when the player changed. Watch asks
// the host once to be told (IPC_ZORVA_WATCH_CHANGES); a host that does not
// know the message answers 0, and Wait then comes back at every poll beat
// instead, so the thread looks as often as the plug-in always polled. Each
// thread that waits has an object of its own: the host tells every watch.
//
// Thread rules: Watch, Unwatch and Wait are called by the thread that
// waits (or by its owner while that thread does not run); Notify and Stop
// by any thread. The host calls Notify through the watch, on its
// user-interface thread.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/Event.h"
#include "platform/PlayerWindowApi.h"

namespace zorva {

// How often a host that does not tell is looked at.
inline constexpr std::chrono::milliseconds PLAYER_POLL{500};

class PlayerChanges {
public:
    explicit PlayerChanges(std::chrono::milliseconds pollBeat = PLAYER_POLL);
    ~PlayerChanges();  // Unwatch
    PlayerChanges(const PlayerChanges&) = delete;
    PlayerChanges& operator=(const PlayerChanges&) = delete;

    // Asks the host of `window` to tell of changes; true when it does.
    // Asks once, at the first call with a window; later calls answer as
    // that one did.
    bool Watch(HWND window);
    // True once the host has said it tells.
    bool Told() const { return id_ != 0; }
    // Detaches from the host: once it returns the host calls no more.
    void Unwatch();

    // Waits until the player may have changed (the host told, Notify was
    // called, or, without a host that tells, the next poll beat came), or
    // Stop, or `timeout`. True when there is something to look at; false on
    // time-out or once stopped. A change told while nobody waits is kept
    // for the next Wait, so none is lost between two looks.
    bool Wait(std::chrono::milliseconds timeout);
    // Counts as a change (a command carried out, say).
    void Notify() { wake_.Set(); }
    // Every Wait from now on returns false at once.
    void Stop();
    bool Stopped() const { return stopped_; }
    std::chrono::milliseconds PollBeat() const { return pollBeat_; }

private:
    using Clock = std::chrono::steady_clock;
    static void Changed(void* self);

    const std::chrono::milliseconds pollBeat_;
    Clock::time_point nextBeat_;
    bool asked_ = false;
    HWND window_ = nullptr;  // the window watched
    std::intptr_t id_ = 0;   // the host's id of the watch; 0: not told
    std::atomic<bool> stopped_{false};
    Event wake_;
};

}  // namespace zorva
