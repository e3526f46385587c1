#pragma once
// SystemPower double: records every request, never touches the machine.
// Programs use it when ZORVA_SYSTEM_POWER=record (then each request is also
// appended as one line to $ZORVA_SYSTEM_POWER_LOG, when set).

#include <mutex>
#include <string>
#include <vector>

#include "platform/SystemPower.h"

namespace zorva {

class RecordingSystemPower : public SystemPower {
public:
    struct Request {
        bool restart = false;
        std::chrono::seconds delay{0};
        std::string notice;
    };

    explicit RecordingSystemPower(bool allowed = true, std::string logFile = {})
        : allowed_(allowed), logFile_(std::move(logFile)) {}

    bool IsAllowed(bool restart) override;
    bool Schedule(bool restart, std::chrono::seconds delay, const std::string& notice) override;
    std::vector<Request> Requests() const;

private:
    mutable std::mutex mutex_;
    std::vector<Request> requests_;  // guarded by mutex_
    const bool allowed_;
    const std::string logFile_;
};

}  // namespace zorva
