#pragma once
// Doubles for the server's surroundings: a name table instead of the
// resolver, and a settings dialog that records when it ran.

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/PeerAccess.h"
#include "plugin/SettingsUi.h"

namespace zorva::test {

inline std::uint32_t Address(const char* dotted) {
    return ::inet_addr(dotted);
}

// Reverse names and forward addresses from tables; counts the lookups.
class FakeNameLookup final : public NameLookup {
public:
    void Name(const char* dotted, std::string name) {
        std::lock_guard lock(mutex_);
        reverse_[Address(dotted)] = std::move(name);
    }
    void Resolves(const std::string& name, std::vector<std::uint32_t> addresses) {
        std::lock_guard lock(mutex_);
        forward_[name] = std::move(addresses);
    }
    // A name whose forward lookup confirms it.
    void ConfirmedName(const char* dotted, const std::string& name) {
        Name(dotted, name);
        Resolves(name, {Address(dotted)});
    }
    std::optional<std::string> ReverseLookup(std::uint32_t address) override {
        std::lock_guard lock(mutex_);
        ++lookups_;
        const auto found = reverse_.find(address);
        return found == reverse_.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<std::uint32_t> ForwardLookup(const std::string& name) override {
        std::lock_guard lock(mutex_);
        ++lookups_;
        const auto found = forward_.find(name);
        return found == forward_.end() ? std::vector<std::uint32_t>{} : found->second;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        reverse_.clear();
        forward_.clear();
    }
    int Lookups() const {
        std::lock_guard lock(mutex_);
        return lookups_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::string> reverse_;               // guarded by mutex_
    std::map<std::string, std::vector<std::uint32_t>> forward_;  // guarded by mutex_
    int lookups_ = 0;                                            // guarded by mutex_
};

// A resolver whose server never answers: every lookup waits until it is
// cancelled or the test releases it.
class StalledNameLookup final : public NameLookup {
public:
    std::optional<std::string> ReverseLookup(std::uint32_t) override {
        Stall();
        return std::nullopt;
    }
    std::vector<std::uint32_t> ForwardLookup(const std::string&) override {
        Stall();
        return {};
    }
    void Cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }
    void Resume() override {
        std::lock_guard lock(mutex_);
        cancelled_ = false;
    }
    // Ends every stall for good, whether or not anyone cancelled.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool WaitStalled(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return stalls_ > 0; });
    }

private:
    void Stall() {
        std::unique_lock lock(mutex_);
        ++stalls_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return cancelled_ || released_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int stalls_ = 0;          // guarded by mutex_
    bool cancelled_ = false;  // guarded by mutex_
    bool released_ = false;   // guarded by mutex_
};

// Runs `onRun` (if any) in place of the dialog and answers `result`.
class FakeSettingsUi final : public SettingsUi {
public:
    bool RunSettingsDialog() override {
        ++runs;
        if (onRun)
            onRun();
        return result;
    }
    bool result = false;
    std::function<void()> onRun;
    std::atomic<int> runs{0};
};

}  // namespace zorva::test
