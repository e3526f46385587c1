#include "tools/zorvactl/CtlWakeup.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace zorva {

namespace {

constexpr int FALLBACK_POLL_MS = 10;

}  // namespace

CtlWakeup::CtlWakeup() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        readEnd_ = ends[0];
        writeEnd_ = ends[1];
    }
}

CtlWakeup::~CtlWakeup() {
    if (readEnd_ >= 0) {
        ::close(readEnd_);
        ::close(writeEnd_);
    }
}

void CtlWakeup::Notify() const noexcept {
    if (writeEnd_ < 0) {
        return;
    }
    // A full pipe already holds a wake-up; errno belongs to whoever the
    // signal interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
    errno = savedErrno;
}

bool CtlWakeup::Wait(int timeoutMs) {
    if (readEnd_ < 0) {
        const int ms = timeoutMs < 0 ? FALLBACK_POLL_MS : std::min(timeoutMs, FALLBACK_POLL_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
    pollfd watched{readEnd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    char drained[64];
    while (::read(readEnd_, drained, sizeof drained) > 0) {
    }
    return true;
}

}  // namespace zorva
