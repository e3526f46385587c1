/*
 * Asks logind whether power-off or reboot is allowed and schedules one, turning the relative delay
 * into the absolute time logind expects.
 */
#include "platform/qt/LogindSystemPower.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QVariant>

#include "platform/qt/LoginManager.h"

namespace zorva {

bool LogindSystemPower::IsAllowed(bool restart) {
    const QDBusMessage reply =
        CallLoginManager(restart ? QStringLiteral("CanReboot") : QStringLiteral("CanPowerOff"), {});
    // An error reply or a reply without arguments counts as not allowed, as does any answer other
    // than "yes".
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toString() == QStringLiteral("yes");
}

bool LogindSystemPower::Schedule(bool restart, std::chrono::seconds delay,
                                 const std::string& notice) {
    CallLoginManager(QStringLiteral("SetWallMessage"),
                     {QString::fromStdString(notice), QVariant::fromValue(true)});
    // logind takes the moment as microseconds since the epoch.
    const std::chrono::microseconds when =
        std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch()) + delay;
    // when.count() is sent as microseconds; for example, 1,000 ms since the epoch plus a 60 s
    // delay gives 61,000,000.
    const QDBusMessage reply =
        CallLoginManager(QStringLiteral("ScheduleShutdown"),
                         {restart ? QStringLiteral("reboot") : QStringLiteral("poweroff"),
                          QVariant::fromValue(static_cast<qulonglong>(when.count()))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace zorva
