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
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return set_; }))
        return false;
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
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, time, [this] { return stop_; });
}

}  // namespace zorva
