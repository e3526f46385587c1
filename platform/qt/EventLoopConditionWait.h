#pragma once
// ConditionWait in a nested event loop. The application's exit() ends every
// event loop of its thread, this one included, which the wait reports as
// Quit. User-interface thread only.

#include "platform/ConditionWait.h"

namespace zorva {

class EventLoopConditionWait final : public ConditionWait {
public:
    WaitOutcome Wait(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
};

}  // namespace zorva
