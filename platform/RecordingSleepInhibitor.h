#pragma once
// SleepInhibitor double: records "take" and "release" (each also appended
// as a line to `logFile` when one is given) and inhibits nothing. With
// `available` false every take fails, as without logind.

#include <string>
#include <vector>

#include "platform/SleepInhibitor.h"

namespace zorva {

class RecordingSleepInhibitor : public SleepInhibitor {
public:
    explicit RecordingSleepInhibitor(bool available = true, std::string logFile = {})
        : available_(available), logFile_(std::move(logFile)) {}

    bool Take() override;
    void Release() override;
    bool Held() const override { return held_; }

    const std::vector<std::string>& Calls() const { return calls_; }

private:
    void Record(const std::string& call);

    const bool available_;
    const std::string logFile_;
    bool held_ = false;
    std::vector<std::string> calls_;
};

}  // namespace zorva
