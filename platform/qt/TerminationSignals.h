#pragma once
// SIGTERM and SIGINT delivered as a call on the user-interface thread: the
// handler only writes the signal's number to a pipe that a socket notifier
// watches, so a signal caught before the event loop runs, or before there is
// anything to call, waits there.
// One active object per process; create, use and destroy it on the
// user-interface thread.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zorva {

class TerminationSignals {
public:
    // Catches from here on; calls reach `onSignal` once it is set.
    TerminationSignals();
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    // Restores the handlers that were there before.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // What a program has to end is built after the signals must be caught:
    // signals caught before wait for this.
    void SetHandler(std::function<void(int signal)> onSignal);

    // False when the pipe or the handlers could not be set up, or another
    // object already catches the signals.
    bool IsActive() const { return active_; }

private:
    void Drain();

    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int readEnd_ = -1;
    bool active_ = false;
};

}  // namespace zorva
