#pragma once
// SystemPower double: records every request, never touches the machine.
// Programs use it when ZORVA_SYSTEM_POWER=record (then each request is also
// appended as one line to $ZORVA_SYSTEM_POWER_LOG, when set).

#include <string>
#include <vector>

#include "common/ThreadSafety.h"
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
    bool Schedule(bool restart, std::chrono::seconds delay, const std::string& notice) override
        EXCLUDES(mutex_);
    std::vector<Request> Requests() const EXCLUDES(mutex_);

private:
    // Also keeps two requests' log lines apart.
    mutable Mutex mutex_;
    std::vector<Request> requests_ GUARDED_BY(mutex_);
    const bool allowed_;
    const std::string logFile_;
};

}  // namespace zorva
