#pragma once
// A stop request that a poll(2) waits on beside its own descriptors (a
// connect in progress, a child's output): an eventfd, readable from
// RequestStop() until Clear(). Thread-safe.

#include <chrono>

namespace zorva {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void RequestStop();
    void Clear();
    bool StopRequested() const;
    // Sleeps `time` unless stop is requested; false when woken by a stop.
    bool SleepFor(std::chrono::milliseconds time) const;
    // Polls readable (POLLIN) while stop is requested. -1 when the system
    // had no descriptor to give, which poll skips: stop is then never seen.
    int Fd() const { return fd_; }

private:
    const int fd_;
};

}  // namespace zorva
