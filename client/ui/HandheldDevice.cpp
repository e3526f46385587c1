/*
 * Picks the platform pieces on construction. Hot keys are always the focus-based ones. The sleep
 * inhibitor and display power are either recording doubles, or the logind inhibitor and desktop
 * display power over the session bus built with an X11 display power.
 */
#include "client/ui/HandheldDevice.h"

#include <cstdlib>
#include <string>

#include "platform/RecordingDisplayPower.h"
#include "platform/RecordingSleepInhibitor.h"
#include "platform/qt/DesktopDisplayPower.h"
#include "platform/qt/FocusHotKeys.h"
#include "platform/qt/LogindSleepInhibitor.h"
#include "platform/x11/X11DisplayPower.h"

namespace zorva {

HandheldDevice::HandheldDevice() : hotKeys(std::make_unique<FocusHotKeys>()) {
    const char* mode = std::getenv("ZORVA_SYSTEM_POWER");
    // Only the exact value "record" selects the doubles; any other value, or none, gives the real
    // pieces.
    if (mode != nullptr && std::string(mode) == "record") {
        const char* log = std::getenv("ZORVA_SYSTEM_POWER_LOG");
        // An unset log variable becomes an empty file name, which is passed to both doubles.
        const std::string logFile = log != nullptr ? log : "";
        inhibitor = std::make_unique<RecordingSleepInhibitor>(true, logFile);
        display = std::make_unique<RecordingDisplayPower>(true, logFile);
    } else {
        inhibitor = std::make_unique<LogindSleepInhibitor>();
        display = MakeDesktopDisplayPower(QDBusConnection::sessionBus(),
                                          std::make_unique<X11DisplayPower>());
    }
}

// The destructor is defaulted here, where the types behind the unique_ptrs are complete; the
// header only declares them.
HandheldDevice::~HandheldDevice() = default;

}  // namespace zorva
