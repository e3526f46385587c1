#pragma once
// SIGTERM and SIGINT delivered as a call on the window thread: the signal
// handler only writes the signal's number to a pipe that a socket notifier
// watches. One object per process; created and used on the window thread.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zorva {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    // Restores the previous handlers.
    ~TerminationSignals() override;
    // False when the pipe or the handlers could not be set up.
    bool IsActive() const { return active_; }

private:
    void Drain();

    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int readEnd_ = -1;
    bool active_ = false;
};

}  // namespace zorva
