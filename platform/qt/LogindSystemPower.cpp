#include "platform/qt/LogindSystemPower.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QVariant>

#include "platform/qt/LoginManager.h"

namespace zorva {

bool LogindSystemPower::IsAllowed(bool restart) {
    const QDBusMessage reply =
        CallLoginManager(restart ? QStringLiteral("CanReboot") : QStringLiteral("CanPowerOff"), {});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toString() == QStringLiteral("yes");
}

bool LogindSystemPower::Schedule(bool restart, int delaySeconds, const std::string& notice) {
    CallLoginManager(QStringLiteral("SetWallMessage"),
                     {QString::fromStdString(notice), QVariant::fromValue(true)});
    const qint64 whenUsec =
        (QDateTime::currentMSecsSinceEpoch() + qint64(delaySeconds) * 1000) * 1000;
    const QDBusMessage reply =
        CallLoginManager(QStringLiteral("ScheduleShutdown"),
                         {restart ? QStringLiteral("reboot") : QStringLiteral("poweroff"),
                          QVariant::fromValue(static_cast<qulonglong>(whenUsec))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace zorva
