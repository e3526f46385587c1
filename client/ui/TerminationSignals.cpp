/*
 * Uses a socket pair as a self-pipe. The signal handler writes one byte to one end, and a
 * QSocketNotifier on the other end drains it in the event loop and emits Requested. The
 * descriptors sit in a file-scope array because the handler can reach nothing else, which is why
 * only one object may exist at a time. The destructor restores default handling before it closes
 * the pair.
 */
#include "client/ui/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorva {
namespace {

// The handler may only write to a descriptor; everything else happens when
// the event loop reads it.
int g_wakeFds[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // The result is ignored: on the non-blocking pair a full buffer only drops the byte, and a
    // byte already waiting wakes the loop anyway.
    [[maybe_unused]] const ssize_t written = ::write(g_wakeFds[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_wakeFds) != 0) {
        // On failure no handlers are installed, so both signals keep their default action and the
        // destructor does nothing.
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_wakeFds[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Reads until the non-blocking end is empty, so a burst of signals gives one Requested per
        // activation.
        while (::read(g_wakeFds[1], buffer, sizeof buffer) > 0) {
        }
        emit Requested();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) {
        return;
    }
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    notifier_.reset();
    ::close(g_wakeFds[0]);
    ::close(g_wakeFds[1]);
    g_wakeFds[0] = g_wakeFds[1] = -1;
}

}  // namespace zorva
