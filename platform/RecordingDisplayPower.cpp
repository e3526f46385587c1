/*
 * Counts each power-off and appends it to the log file; an unsupported double refuses without
 * counting.
 */
#include "platform/RecordingDisplayPower.h"

#include <fstream>

namespace zorva {

bool RecordingDisplayPower::PowerOff() {
    if (!supported_) {
        return false;
    }
    ++powerOffs_;
    if (!logFile_.empty()) {
        std::ofstream(logFile_, std::ios::app) << "display off\n";
    }
    return true;
}

}  // namespace zorva
