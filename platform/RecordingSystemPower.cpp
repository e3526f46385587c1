#include "platform/RecordingSystemPower.h"

#include <fstream>

namespace zorva {
namespace {

// One request per line, so tabs and line feeds inside the notice are escaped.
std::string EscapeField(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace

bool RecordingSystemPower::IsAllowed(bool /*restart*/) {
    return allowed_;
}

bool RecordingSystemPower::Schedule(bool restart, int delaySeconds, const std::string& notice) {
    std::lock_guard lock(mutex_);
    requests_.push_back({restart, delaySeconds, notice});
    if (!logFile_.empty()) {
        std::ofstream log(logFile_, std::ios::app | std::ios::binary);
        log << (restart ? "reboot" : "poweroff") << '\t' << delaySeconds << '\t'
            << EscapeField(notice) << '\n';
    }
    return allowed_;
}

std::vector<RecordingSystemPower::Request> RecordingSystemPower::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace zorva
