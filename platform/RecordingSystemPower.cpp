#include "platform/RecordingSystemPower.h"

#include <fstream>

#include "platform/DesktopEntry.h"

namespace zorva {

bool RecordingSystemPower::IsAllowed(bool /*restart*/) {
    return allowed_;
}

bool RecordingSystemPower::Schedule(bool restart, std::chrono::seconds delay,
                                    const std::string& notice) {
    std::lock_guard lock(mutex_);
    requests_.push_back({restart, delay, notice});
    if (!logFile_.empty()) {
        std::ofstream log(logFile_, std::ios::app | std::ios::binary);
        // One request per line, the delay in whole seconds: the notice's tabs and line feeds are
        // escaped as in a desktop entry's strings.
        log << (restart ? "reboot" : "poweroff") << '\t' << delay.count() << '\t'
            << EscapeDesktopString(notice) << '\n';
    }
    return allowed_;
}

std::vector<RecordingSystemPower::Request> RecordingSystemPower::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace zorva
