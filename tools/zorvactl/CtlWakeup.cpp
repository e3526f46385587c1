/*
 * Implements the wakeup as a self-pipe: Notify writes one byte, and Wait polls the read end and
 * then drains every pending byte, so many notifications fold into one wake-up. If pipe2 fails,
 * both ends stay -1, Notify does nothing and Wait falls back to short sleeps.
 */
#include "tools/zorvactl/CtlWakeup.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

namespace zorva {

namespace {

constexpr std::chrono::milliseconds FALLBACK_POLL{10};

}  // namespace

CtlWakeup::CtlWakeup() {
    int ends[2];
    // Non-blocking, so Notify never blocks on a full pipe and the drain loop in Wait ends once the
    // pipe is empty.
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

bool CtlWakeup::Wait(std::optional<std::chrono::milliseconds> timeout) {
    if (readEnd_ < 0) {
        // Sleeps for the smaller of the timeout and 10 ms: a 3 ms timeout sleeps 3 ms, and no
        // timeout sleeps 10 ms.
        std::this_thread::sleep_for(std::min(timeout.value_or(FALLBACK_POLL), FALLBACK_POLL));
        return true;
    }
    // poll's -1 waits without a limit.
    const int pollTimeout = timeout ? static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                          timeout->count(), 0, INT_MAX))
                                    : -1;
    pollfd watched{readEnd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, pollTimeout);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    char drained[64];
    // Reads until read fails on the empty pipe, so the next Wait blocks again.
    while (::read(readEnd_, drained, sizeof drained) > 0) {
    }
    return true;
}

}  // namespace zorva
