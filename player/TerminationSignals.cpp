/*
 * Turns SIGTERM and SIGINT into the Qt signal terminationRequested. The handler writes the signal
 * number as one byte to a pipe, and a QSocketNotifier on the pipe's read end emits the signal from
 * the event loop. The pipe is a file-level global because the handler can reach nothing else.
 */
#include "player/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace zorva {
namespace {

int g_pipe[2] = {-1, -1};  // written by the handler, read by the notifier

extern "C" void OnTerminationSignal(int signal) {
    // The handler saves and restores errno, since write may change it while interrupting code that
    // is about to check it.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // If the pipe cannot be made, no handlers are installed and both signals keep their default
    // action.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The non-blocking read drains every pending byte and emits once per byte, stopping when
        // the pipe is empty.
        while (read(g_pipe[0], &byte, 1) == 1)
            emit terminationRequested(byte);
    });
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the handler resume rather than fail.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The default actions are restored before the pipe is closed, so the handler can never write
    // to a closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

}  // namespace zorva
