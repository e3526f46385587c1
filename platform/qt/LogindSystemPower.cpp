#include "platform/qt/LogindSystemPower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QVariant>

namespace zorva {
namespace {

constexpr const char* LOGIN_SERVICE = "org.freedesktop.login1";
constexpr const char* LOGIN_PATH = "/org/freedesktop/login1";
constexpr const char* LOGIN_MANAGER = "org.freedesktop.login1.Manager";
constexpr int CALL_TIMEOUT_MS = 5000;

QDBusMessage CallManager(const QString& method, const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                         QStringLiteral("no system bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(LOGIN_SERVICE),
                                                       QString::fromLatin1(LOGIN_PATH),
                                                       QString::fromLatin1(LOGIN_MANAGER), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, CALL_TIMEOUT_MS);
}

}  // namespace

bool LogindSystemPower::IsAllowed(bool restart) {
    const QDBusMessage reply =
        CallManager(restart ? QStringLiteral("CanReboot") : QStringLiteral("CanPowerOff"), {});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toString() == QStringLiteral("yes");
}

bool LogindSystemPower::Schedule(bool restart, int delaySeconds, const std::string& notice) {
    CallManager(QStringLiteral("SetWallMessage"),
                {QString::fromStdString(notice), QVariant::fromValue(true)});
    const qint64 whenUsec =
        (QDateTime::currentMSecsSinceEpoch() + qint64(delaySeconds) * 1000) * 1000;
    const QDBusMessage reply =
        CallManager(QStringLiteral("ScheduleShutdown"),
                    {restart ? QStringLiteral("reboot") : QStringLiteral("poweroff"),
                     QVariant::fromValue(static_cast<qulonglong>(whenUsec))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace zorva
