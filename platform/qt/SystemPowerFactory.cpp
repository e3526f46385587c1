#include "platform/qt/SystemPowerFactory.h"

#include <cstdlib>
#include <string>

#include "common/CSettingsKey.h"
#include "platform/RecordingSystemPower.h"
#include "platform/qt/LogindSystemPower.h"

namespace zorva {

std::unique_ptr<SystemPower> MakeSystemPower() {
    const char* mode = std::getenv("ZORVA_SYSTEM_POWER");
    bool useDouble = mode && std::string(mode) == "record";
    if (!useDouble) {
        CSettingsKey key;
        key.SetKeyPath("Software\\Oskavel\\Zorva");
        useDouble = key.ReadDword("SystemPowerDouble", 0) != 0;
    }
    if (useDouble) {
        const char* log = std::getenv("ZORVA_SYSTEM_POWER_LOG");
        return std::make_unique<RecordingSystemPower>(true, log ? std::string(log) : std::string());
    }
    return std::make_unique<LogindSystemPower>();
}

}  // namespace zorva
