/*
 * Wakes a waiting thread when the player may have changed, either through the host's watch
 * callback or, when the host does not watch, on a fixed poll beat. One Event carries host notices,
 * Notify and Stop alike. Watch asks the host once and keeps its id, which Told, Unwatch and Wait
 * read.
 */
#include "plugin/PlayerChanges.h"

#include <algorithm>

namespace zorva {

PlayerChanges::PlayerChanges(std::chrono::milliseconds pollBeat)
    : pollBeat_(pollBeat), nextBeat_(Clock::now() + pollBeat) {}

PlayerChanges::~PlayerChanges() {
    Unwatch();
}

bool PlayerChanges::Watch(HWND window) {
    if (asked_ || !window)
        return Told();
    asked_ = true;
    PlayerChangeWatch watch{&PlayerChanges::Changed, this};
    id_ = ::SendMessage(window, WM_USER, reinterpret_cast<std::uintptr_t>(&watch),
                        IPC_ZORVA_WATCH_CHANGES);
    if (id_ != 0)
        window_ = window;
    else
        nextBeat_ = Clock::now() + pollBeat_;
    return Told();
}

void PlayerChanges::Unwatch() {
    if (id_ == 0)
        return;
    ::SendMessage(window_, WM_USER, static_cast<std::uintptr_t>(id_), IPC_ZORVA_UNWATCH_CHANGES);
    id_ = 0;
    window_ = nullptr;
}

void PlayerChanges::Changed(void* self) {
    static_cast<PlayerChanges*>(self)->Notify();
}

void PlayerChanges::Stop() {
    stopped_ = true;
    wake_.Set();
}

bool PlayerChanges::Wait(std::chrono::milliseconds timeout) {
    if (stopped_)
        return false;
    if (Told())
        return wake_.Wait(timeout) && !stopped_;
    // A wake-up in between leaves the beat where it was; a beat missed by
    // a slow caller is not made up.
    const auto now = Clock::now();
    // Rounded up, so 0.4 ms left still waits 1 ms and the beat is not reported early.
    const auto untilBeat = std::chrono::ceil<std::chrono::milliseconds>(nextBeat_ - now);
    if (untilBeat > std::chrono::milliseconds::zero() && wake_.Wait(std::min(timeout, untilBeat)))
        return !stopped_;
    if (stopped_)
        return false;
    if (Clock::now() < nextBeat_)
        return false;  // the caller's time-out came first
    nextBeat_ += pollBeat_;
    // If the caller is so late that the next beat has already passed, it restarts from now. With a
    // 500 ms beat and a caller 1.2 s late, the next beat is now plus 500 ms, and no stale beats
    // fire back to back.
    if (const auto later = Clock::now(); nextBeat_ <= later)
        nextBeat_ = later + pollBeat_;
    return true;
}

}  // namespace zorva
