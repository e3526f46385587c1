/*
 * Records each take and release, appending them to the log file when one is given, and tracks
 * whether it is held.
 */
#include "platform/RecordingSleepInhibitor.h"

#include <fstream>

namespace zorva {

bool RecordingSleepInhibitor::Take() {
    // Recorded before the outcome, so a failed take still appears.
    Record("take");
    if (available_) {
        held_ = true;
    }
    return held_;
}

void RecordingSleepInhibitor::Release() {
    Record("release");
    held_ = false;
}

void RecordingSleepInhibitor::Record(const std::string& call) {
    calls_.push_back(call);
    if (!logFile_.empty()) {
        std::ofstream(logFile_, std::ios::app) << "inhibitor " << call << '\n';
    }
}

}  // namespace zorva
