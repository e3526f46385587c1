/*
 * Keeps, for each address, a deque of failure times pruned lazily against the window; reaching the
 * limit turns those failures into a block that lasts until now plus `block_`, and clears them. The
 * map is bounded by maxAddresses_: only a new address arriving at capacity calls MakeRoom.
 * MakeRoom first drops quiet entries and otherwise evicts a single one.
 */
#include "web/FailureLimiter.h"

#include <algorithm>
#include <cassert>

namespace zorva {

FailureLimiter::FailureLimiter(std::size_t maxFailures, std::chrono::milliseconds window,
                               std::chrono::milliseconds block, std::size_t maxAddresses)
    : maxFailures_(maxFailures), window_(window), block_(block), maxAddresses_(maxAddresses) {
    assert(maxFailures_ > 0 && maxAddresses_ > 0);
}

void FailureLimiter::Forget(Entry& entry, TimePoint now) const {
    // A failure exactly one window old is dropped: with a 60 s window, a failure at t=0 no longer
    // counts at t=60 s.
    while (!entry.failures.empty() && now - entry.failures.front() >= window_)
        entry.failures.pop_front();
}

// Never creates an entry, so asking about an unknown address leaves the map unchanged and answers
// false.
bool FailureLimiter::IsBlocked(const std::string& address, TimePoint now) {
    const auto found = entries_.find(address);
    return found != entries_.end() && now < found->second.blockedUntil;
}

void FailureLimiter::RecordFailure(const std::string& address, TimePoint now) {
    if (entries_.find(address) == entries_.end() && entries_.size() >= maxAddresses_)
        MakeRoom(now);
    Entry& entry = entries_[address];
    entry.lastSeen = now;
    Forget(entry, now);
    entry.failures.push_back(now);
    // With the defaults, the tenth failure within 60 s blocks the address for 60 s. Because the
    // failures are cleared, counting starts again from zero after the block.
    if (entry.failures.size() >= maxFailures_) {
        entry.blockedUntil = now + block_;
        entry.failures.clear();
    }
}

void FailureLimiter::MakeRoom(TimePoint now) {
    // Addresses neither blocked nor with a failure in the window are done with.
    for (auto it = entries_.begin(); it != entries_.end();) {
        Forget(it->second, now);
        if (it->second.failures.empty() && now >= it->second.blockedUntil)
            it = entries_.erase(it);
        else
            ++it;
    }
    if (entries_.size() < maxAddresses_)
        return;
    // A guesser must not free itself by failing from many addresses: the
    // blocked go last.
    const auto oldest =
        std::min_element(entries_.begin(), entries_.end(), [now](const auto& a, const auto& b) {
            const bool aBlocked = now < a.second.blockedUntil;
            const bool bBlocked = now < b.second.blockedUntil;
            // Unblocked entries order before blocked ones, then the least recently seen first, so
            // a blocked entry is evicted only when every entry is blocked.
            if (aBlocked != bBlocked)
                return !aBlocked;
            return a.second.lastSeen < b.second.lastSeen;
        });
    entries_.erase(oldest);
}

}  // namespace zorva
