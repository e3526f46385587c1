/*
 * Holds a logind sleep inhibitor by keeping a duplicate of the descriptor logind returns; closing
 * that descriptor in Release or the destructor ends the inhibition.
 */
#include "platform/qt/LogindSleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

#include "platform/qt/LoginManager.h"

namespace zorva {

LogindSleepInhibitor::~LogindSleepInhibitor() {
    Release();
}

bool LogindSleepInhibitor::Take() {
    // Taking twice keeps the one descriptor rather than opening a second inhibitor.
    if (Held()) {
        return true;
    }
    const QDBusMessage reply = CallLoginManager(
        QStringLiteral("Inhibit"),
        {QStringLiteral("idle:sleep"), QStringLiteral("Zorva"),
         QStringLiteral("Automatisches Ausschalten verhindert"), QStringLiteral("block")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    const auto descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) {
        return false;
    }
    // The reply's copy closes with it; this one lives until Release.
    fd_ = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // If fcntl fails, fd_ is -1 and Take reports failure.
    return Held();
}

void LogindSleepInhibitor::Release() {
    // Resetting to -1 makes a second Release, such as the destructor's after an explicit one, do
    // nothing.
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace zorva
