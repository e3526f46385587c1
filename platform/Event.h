#pragma once
// An auto-reset or manual-reset event, and a stop flag whose sleeps wake at
// once when stop is requested. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zorva {

class Event {
public:
    explicit Event(bool manualReset = false) : manualReset_(manualReset) {}
    void Set();
    void Reset();
    // True when the event was set within `timeout` (consumes it unless
    // manual-reset).
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;  // guarded by mutex_
    const bool manualReset_;
};

class StopToken {
public:
    void RequestStop();
    void Clear();
    bool StopRequested() const;
    // Sleeps `time` unless stop is requested; false when woken by a stop.
    bool SleepFor(std::chrono::milliseconds time) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stop_ = false;  // guarded by mutex_
};

}  // namespace zorva
