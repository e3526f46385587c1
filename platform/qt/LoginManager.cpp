/*
 * Makes one blocking call to logind's manager on the system bus and logs why it failed, so callers
 * only need to look at the reply type.
 */
#include "platform/qt/LoginManager.h"

#include <QDBusConnection>

#include "platform/qt/Logging.h"

namespace zorva {

QDBusMessage CallLoginManager(const QString& method, const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCWarning(logPlatform) << "login manager" << method << ": no system bus";
        // The made-up error lets callers test only for ReplyMessage, whether or not a bus exists.
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                         QStringLiteral("no system bus"));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), method);
    call.setArguments(arguments);
    // A time-out also comes back as an ErrorMessage, so it is logged below as well.
    QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(LOGIN_CALL_TIMEOUT.count()));
    // The callers answer only yes or no; the reason stays here.
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCWarning(logPlatform).noquote()
            << "login manager" << method << "refused:" << reply.errorName() << reply.errorMessage();
    return reply;
}

}  // namespace zorva
