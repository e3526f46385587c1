/*
 * Polls the condition, sleeping CONDITION_POLL between tests until it holds or the deadline
 * passes; it never returns Quit.
 */
#include "platform/ConditionWait.h"

#include <chrono>
#include <thread>

namespace zorva {

WaitOutcome SleepingConditionWait::Wait(const std::function<bool()>& done,
                                        std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // With a zero limit, done is tested exactly once.
        if (std::chrono::steady_clock::now() >= deadline)
            return WaitOutcome::TimedOut;
        std::this_thread::sleep_for(CONDITION_POLL);
    }
    return WaitOutcome::Done;
}

}  // namespace zorva
