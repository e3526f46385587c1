/*
 * Implements StopSignal on a nonblocking eventfd: RequestStop adds to its counter and makes it
 * readable, and Clear reads the counter back to zero. Waits are poll calls that end early once the
 * eventfd is readable, and StopRequested is a zero-length SleepFor.
 */
#include "common/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace zorva {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0)
        ::close(fd_);
}

void StopSignal::RequestStop() {
    const std::uint64_t one = 1;
    // Repeated requests add up in the counter; one Clear still resets it, because a read of an
    // eventfd without semaphore mode returns the whole count and zeroes it.
    if (fd_ >= 0) [[maybe_unused]]
        const auto written = ::write(fd_, &one, sizeof one);
}

void StopSignal::Clear() {
    std::uint64_t count = 0;
    if (fd_ >= 0) [[maybe_unused]]
        const auto read = ::read(fd_, &count, sizeof count);
}

bool StopSignal::StopRequested() const {
    return !SleepFor(std::chrono::milliseconds(0));
}

bool StopSignal::SleepFor(std::chrono::milliseconds time) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + time;
    for (;;) {
        // The time left is recomputed on each pass and rounded up, so the wait never ends early.
        // The clamp turns a past deadline into 0 and caps the wait at INT_MAX.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd_, POLLIN, 0};
        const int ready =
            ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX)));
        // A signal that interrupts poll restarts the wait for the time still left.
        if (ready < 0 && errno == EINTR)
            continue;
        // True when the time ran out or poll failed; false only when the eventfd is readable. With
        // fd_ at -1, poll ignores the entry and waits out the full time.
        return ready <= 0 || (entry.revents & POLLIN) == 0;
    }
}

}  // namespace zorva
