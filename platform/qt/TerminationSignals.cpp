/*
 * Routes SIGTERM and SIGINT through a self-pipe: the handler writes the signal's number as one
 * byte, a socket notifier on the read end wakes the user-interface thread, and Drain passes each
 * byte to the stored handler. The global write end lets the handler find the pipe and also marks
 * that an object already owns the signals, so a second constructor sets nothing up. The notifier
 * stays disabled until SetHandler, so bytes written earlier wait in the pipe.
 */
#include "platform/qt/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace zorva {
namespace {

// Written by the handler, read by the user-interface thread; set before the
// handlers are installed and cleared after they are restored.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previousTerm {};
struct sigaction previousInt {};

void OnTerminationSignal(int signal) {
    // The interrupted code may be reading errno, and write can change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        const ssize_t written = write(writeEnd, &byte, 1);
        (void)written;  // a full pipe already holds a wake-up
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : TerminationSignals() {
    SetHandler(std::move(onSignal));
}

TerminationSignals::TerminationSignals() {
    int ends[2];
    // Non-blocking keeps the handler from stalling on a full pipe, and it lets Drain's loop end
    // once the pipe is empty.
    if (writeEnd >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    notifier_->setEnabled(false);  // until there is a handler
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Drain(); });

    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    active_ = sigaction(SIGTERM, &action, &previousTerm) == 0 &&
              sigaction(SIGINT, &action, &previousInt) == 0;
}

void TerminationSignals::SetHandler(std::function<void(int)> onSignal) {
    onSignal_ = std::move(onSignal);
    if (notifier_)
        notifier_->setEnabled(true);
}

TerminationSignals::~TerminationSignals() {
    if (readEnd_ < 0)
        return;
    // Restoring the old handlers before writeEnd is cleared and the pipe closed means no handler
    // of ours can run against a closed descriptor.
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    notifier_.reset();
    const int oldWrite = writeEnd;
    writeEnd = -1;
    close(oldWrite);
    close(readEnd_);
}

void TerminationSignals::Drain() {
    unsigned char byte = 0;
    while (read(readEnd_, &byte, 1) == 1)
        onSignal_(byte);
}

}  // namespace zorva
