/*
 * Tells whether windows could be shown: IsHeadless from the running Qt application,
 * HasDisplayServer from the environment alone.
 */
#include "platform/qt/Headless.h"

#include <QApplication>
#include <cstdlib>

namespace zorva {

bool IsHeadless() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool HasDisplayServer() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (value && *value)
            return true;
    }
    return false;
}

}  // namespace zorva
