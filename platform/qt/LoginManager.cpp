#include "platform/qt/LoginManager.h"

#include <QDBusConnection>

namespace zorva {

QDBusMessage CallLoginManager(const QString& method, const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                         QStringLiteral("no system bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, static_cast<int>(LOGIN_CALL_TIMEOUT.count()));
}

}  // namespace zorva
