#pragma once
// Wrong tokens per address: after `maxFailures` within `window`, every
// token from that address is refused for `block`, right or wrong, so a
// guesser gains nothing by going on. The clock is the caller's.
//
// Thread rules: not thread-safe; the web door's thread owns it.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

namespace zorva {

inline constexpr std::size_t TOKEN_FAILURE_LIMIT = 10;
inline constexpr std::chrono::seconds TOKEN_FAILURE_WINDOW{60};
inline constexpr std::chrono::seconds TOKEN_BLOCK{60};
// Addresses remembered at once; the oldest quiet ones make room.
inline constexpr std::size_t TOKEN_FAILURE_ADDRESSES = 1024;

class FailureLimiter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit FailureLimiter(std::size_t maxFailures = TOKEN_FAILURE_LIMIT,
                            std::chrono::milliseconds window = TOKEN_FAILURE_WINDOW,
                            std::chrono::milliseconds block = TOKEN_BLOCK,
                            std::size_t maxAddresses = TOKEN_FAILURE_ADDRESSES);

    bool IsBlocked(const std::string& address, TimePoint now);
    // A wrong token from `address`; the failure that reaches the limit
    // starts the block.
    void RecordFailure(const std::string& address, TimePoint now);
    std::size_t Addresses() const { return entries_.size(); }

private:
    struct Entry {
        std::deque<TimePoint> failures;  // within the window, oldest first
        TimePoint blockedUntil{};
        TimePoint lastSeen{};
    };
    void Forget(Entry& entry, TimePoint now) const;
    void MakeRoom(TimePoint now);

    const std::size_t maxFailures_;
    const std::chrono::milliseconds window_;
    const std::chrono::milliseconds block_;
    const std::size_t maxAddresses_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zorva
