#pragma once
// What wakes the web remote's status feed: a change of the player, a
// command, or the time. Until the player host tells the plug-in of its
// changes, the feed polls every 500 ms and sends a record that differs from
// the last one sent; a host notification takes this interface's place.
//
// Thread rules: WaitForChange on the feed's thread only; Wake from any
// thread.

#include <algorithm>
#include <chrono>

#include "platform/Event.h"

namespace zorva {

class StatusWake {
public:
    virtual ~StatusWake() = default;
    // Returns when the player may have changed, Wake was called, or `limit`
    // passed.
    virtual void WaitForChange(std::chrono::milliseconds limit) = 0;
    virtual void Wake() = 0;
};

// Any change shows at the next poll.
class PollingStatusWake final : public StatusWake {
public:
    explicit PollingStatusWake(std::chrono::milliseconds poll) : poll_(poll) {}
    void WaitForChange(std::chrono::milliseconds limit) override {
        woken_.Wait(std::min(limit, poll_));
    }
    void Wake() override { woken_.Set(); }

private:
    const std::chrono::milliseconds poll_;
    Event woken_;
};

}  // namespace zorva
