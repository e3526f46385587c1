#include "platform/RecordingSystemPower.h"

#include <fstream>

#include "platform/DesktopEntry.h"

namespace zorva {

bool RecordingSystemPower::IsAllowed(bool /*restart*/) {
    return allowed_;
}

bool RecordingSystemPower::Schedule(bool restart, int delaySeconds, const std::string& notice) {
    std::lock_guard lock(mutex_);
    requests_.push_back({restart, delaySeconds, notice});
    if (!logFile_.empty()) {
        std::ofstream log(logFile_, std::ios::app | std::ios::binary);
        // One request per line: the notice's tabs and line feeds are escaped
        // as in a desktop entry's strings.
        log << (restart ? "reboot" : "poweroff") << '\t' << delaySeconds << '\t'
            << EscapeDesktopString(notice) << '\n';
    }
    return allowed_;
}

std::vector<RecordingSystemPower::Request> RecordingSystemPower::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace zorva
