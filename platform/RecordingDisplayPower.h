#pragma once
// DisplayPower double: counts power-offs (each also appended as a line to
// `logFile` when one is given) and switches nothing off.

#include <string>

#include "platform/DisplayPower.h"

namespace zorva {

class RecordingDisplayPower : public DisplayPower {
public:
    explicit RecordingDisplayPower(bool supported = true, std::string logFile = {})
        : supported_(supported), logFile_(std::move(logFile)) {}

    bool CanPowerOff() override { return supported_; }
    bool PowerOff() override;

    int PowerOffs() const { return powerOffs_; }

private:
    const bool supported_;
    const std::string logFile_;
    int powerOffs_ = 0;
};

}  // namespace zorva
