#pragma once
// Holds back readers until released. Client tests put one in front of the
// connection settings to keep a connect attempt from going on while they
// check what happens before it connects. Any thread.

#include <condition_variable>
#include <mutex>

namespace zorva::test {

class ReadGate {
public:
    void Hold(bool held) {
        {
            std::lock_guard lock(mutex_);
            held_ = held;
        }
        released_.notify_all();
    }
    // Returns once the gate is open.
    void Pass() const {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    bool held_ = false;  // guarded by mutex_
};

}  // namespace zorva::test
