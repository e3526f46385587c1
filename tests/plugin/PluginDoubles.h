#pragma once
// Doubles for the server's surroundings: a name table instead of the
// resolver, and a settings dialog that records when it ran.

#include <arpa/inet.h>

#include <atomic>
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
