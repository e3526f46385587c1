#pragma once
// The logging categories of the Qt programs and libraries. Warnings are on
// (a real fault, one line each, which ends up in the journal with the
// program's standard error); info and debug are off. QT_LOGGING_RULES
// switches them, for example "zorva.plugin.info=true" or "zorva.*.debug=true".
// Any thread.

#include <QLoggingCategory>

namespace zorva {

Q_DECLARE_LOGGING_CATEGORY(logPlugin)    // zorva.plugin: the server inside the player
Q_DECLARE_LOGGING_CATEGORY(logPlayer)    // zorva.player: the player host
Q_DECLARE_LOGGING_CATEGORY(logLauncher)  // zorva.launcher
Q_DECLARE_LOGGING_CATEGORY(logPlatform)  // zorva.platform: D-Bus, X11, message boxes
Q_DECLARE_LOGGING_CATEGORY(logCommon)    // zorva.common: the Qt-free layers' lines

// Sends the Qt-free layers' lines (common/Log.h) to `logCommon`, so the same
// rules switch them. Once per process, before its threads log.
void RouteLogToQt();

}  // namespace zorva
