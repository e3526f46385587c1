#include "platform/qt/LogindSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace zorva {
namespace {

constexpr int CALL_TIMEOUT_MS = 5000;

}  // namespace

LogindSleepInhibitor::~LogindSleepInhibitor() {
    Release();
}

bool LogindSleepInhibitor::Take() {
    if (Held()) {
        return true;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call.setArguments({QStringLiteral("idle:sleep"), QStringLiteral("Zorva"),
                       QStringLiteral("Automatisches Ausschalten verhindert"),
                       QStringLiteral("block")});
    const QDBusMessage reply = bus.call(call, QDBus::Block, CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    const auto descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) {
        return false;
    }
    // The reply's copy closes with it; this one lives until Release.
    fd_ = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    return Held();
}

void LogindSleepInhibitor::Release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace zorva
