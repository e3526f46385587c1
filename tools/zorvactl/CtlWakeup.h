#pragma once
// Wakes zorvactl's waiting thread when something it waits for may have
// changed (a record, the connection, a message, an interrupt), so that it
// sleeps while nothing happens. Notify writes a byte into a pipe and is
// async-signal-safe. Notify from any thread or a signal handler; Wait from
// one thread at a time.

#include <atomic>
#include <chrono>
#include <optional>

namespace zorva {

class CtlWakeup {
public:
    CtlWakeup();
    ~CtlWakeup();
    CtlWakeup(const CtlWakeup&) = delete;
    CtlWakeup& operator=(const CtlWakeup&) = delete;

    void Notify() const noexcept;
    // Returns true as soon as Notify has been called since the last Wait
    // returned, false after `timeout` (none: no limit). Without a pipe (none
    // could be made) it waits a short while and returns true, so that
    // callers still look again.
    bool Wait(std::optional<std::chrono::milliseconds> timeout);

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

// Ends `watch` and any other wait; Request is async-signal-safe.
struct CtlInterrupt {
    std::atomic<bool> requested{false};
    CtlWakeup wakeup;

    void Request() noexcept {
        requested = true;
        wakeup.Notify();
    }
};

}  // namespace zorva
