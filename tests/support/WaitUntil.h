#pragma once
// Waiting on a condition instead of sleeping a guessed time.

#include <chrono>
#include <functional>
#include <thread>

namespace zorva::test {

// Polls `condition` every 10 ms until it holds (true) or `timeout` passes
// (false).
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace zorva::test
