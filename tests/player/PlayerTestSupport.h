#pragma once
// Shared pieces of the player host's tests. Test thread only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/ClockEngine.h"
#include "player/Playlist.h"

namespace zorva::test {

// A clock the test moves by hand; ClockEngine reads it from any thread.
class ManualClock {
public:
    ClockEngine::Clock Function() {
        return [this] { return std::chrono::milliseconds(now_.load()); };
    }
    void Advance(std::chrono::milliseconds step) { now_ += step.count(); }

private:
    std::atomic<std::int64_t> now_{1'000'000};
};

// Entries without files: "/music/<i>.wav" with the given lengths.
std::vector<PlaylistEntry> FakeEntries(const std::vector<std::chrono::milliseconds>& lengths);

// Polls `condition`, letting the Qt event loop run, until it holds or
// `timeout` passes.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace zorva::test
