#pragma once
// An auto-reset or manual-reset event, and a stop flag whose sleeps wake at
// once when stop is requested. Thread-safe.

#include <chrono>
#include <condition_variable>

#include "common/ThreadSafety.h"

namespace zorva {

class Event {
public:
    explicit Event(bool manualReset = false) : manualReset_(manualReset) {}
    void Set() EXCLUDES(mutex_);
    void Reset() EXCLUDES(mutex_);
    // True when the event was set within `timeout` (consumes it unless
    // manual-reset).
    bool Wait(std::chrono::milliseconds timeout) EXCLUDES(mutex_);

private:
    Mutex mutex_;
    // `_any`, because it waits on a Mutex rather than a std::mutex.
    std::condition_variable_any changed_;
    bool set_ GUARDED_BY(mutex_) = false;
    const bool manualReset_;
};

class StopToken {
public:
    void RequestStop() EXCLUDES(mutex_);
    void Clear() EXCLUDES(mutex_);
    bool StopRequested() const EXCLUDES(mutex_);
    // Sleeps `time` unless stop is requested; false when woken by a stop.
    bool SleepFor(std::chrono::milliseconds time) const EXCLUDES(mutex_);

private:
    mutable Mutex mutex_;
    mutable std::condition_variable_any changed_;
    bool stop_ GUARDED_BY(mutex_) = false;
};

}  // namespace zorva
