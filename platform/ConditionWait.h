#pragma once
// Waiting on the user-interface thread for a condition that another process
// decides (a settings store it holds locked), without blocking that thread:
// the Qt implementation keeps events flowing, so a close or a termination
// signal still ends the program. Called on the user-interface thread.

#include <chrono>
#include <functional>

namespace zorva {

enum class WaitOutcome {
    Done,      // the condition came true
    TimedOut,  // the limit passed first
    Quit,      // the program is closing: stop what was waited for
};

inline constexpr std::chrono::milliseconds CONDITION_POLL{200};

class ConditionWait {
public:
    virtual ~ConditionWait() = default;
    // Tests `done` at once and every CONDITION_POLL until `limit` has passed.
    virtual WaitOutcome Wait(const std::function<bool()>& done,
                             std::chrono::milliseconds limit) = 0;
};

// Sleeps between the tests; never Quit. For programs without an event loop.
class SleepingConditionWait final : public ConditionWait {
public:
    WaitOutcome Wait(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
};

}  // namespace zorva
