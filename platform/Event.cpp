/*
 * Condition-variable flags: Set and RequestStop raise a flag under the mutex and notify all
 * waiters after releasing it. Wait consumes an auto-reset event, while StopToken's flag stays
 * raised until Clear.
 */
#include "platform/Event.h"

namespace zorva {

void Event::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::Wait(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::lock_guard lock(mutex_);
    // A loop rather than a predicate, so the analysis sees `set_` read
    // under the lock.
    while (!set_) {
        // A timeout still counts as set if set_ was raised meanwhile; spurious wakeups just loop.
        if (changed_.wait_until(mutex_, until) == std::cv_status::timeout && !set_)
            return false;
    }
    if (!manualReset_)
        set_ = false;
    return true;
}

void StopToken::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void StopToken::Clear() {
    std::lock_guard lock(mutex_);
    stop_ = false;
}

bool StopToken::StopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

bool StopToken::SleepFor(std::chrono::milliseconds time) const {
    const auto until = std::chrono::steady_clock::now() + time;
    std::lock_guard lock(mutex_);
    while (!stop_) {
        // On timeout, stop_ is read again, so a stop that arrives right at the deadline still
        // returns false.
        if (changed_.wait_until(mutex_, until) == std::cv_status::timeout)
            return !stop_;
    }
    return false;
}

}  // namespace zorva
