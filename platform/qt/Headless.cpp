#include "platform/qt/Headless.h"

#include <QApplication>

namespace zorva {

bool IsHeadless() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace zorva
