/*
 * Defines the logging categories, each with warnings and above on by default, and forwards the
 * Qt-free layers' log lines into the common category.
 */
#include "platform/qt/Logging.h"

#include <QByteArray>

#include "common/Log.h"

namespace zorva {

Q_LOGGING_CATEGORY(logPlugin, "zorva.plugin", QtWarningMsg)
Q_LOGGING_CATEGORY(logPlayer, "zorva.player", QtWarningMsg)
Q_LOGGING_CATEGORY(logLauncher, "zorva.launcher", QtWarningMsg)
Q_LOGGING_CATEGORY(logPlatform, "zorva.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(logCommon, "zorva.common", QtWarningMsg)

namespace {

void ToCommonCategory(LogLevel level, std::string_view line) {
    const QByteArray text(line.data(), static_cast<qsizetype>(line.size()));  // ends in a NUL
    switch (level) {
        case LogLevel::Debug:
            // The line goes through a %s format, so percent signs in it are printed rather than
            // read as format directives.
            qCDebug(logCommon, "%s", text.constData());
            break;
        case LogLevel::Info:
            qCInfo(logCommon, "%s", text.constData());
            break;
        case LogLevel::Warning:
            qCWarning(logCommon, "%s", text.constData());
            break;
    }
}

}  // namespace

void RouteLogToQt() {
    SetLogSink(&ToCommonCategory);
}

}  // namespace zorva
