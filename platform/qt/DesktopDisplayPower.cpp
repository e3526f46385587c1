/*
 * Switches the screens off through whichever desktop service on the session bus answers, using
 * blocking calls. The Mutter and Plasma classes each ask their service whether it can act before
 * acting, so each PowerOff costs two round trips. FirstCapableDisplayPower asks its candidates in
 * order and hands the call to the first that says yes. Call and FirstArgument turn every failure
 * (no bus, no service, a refusal) into a non-reply or an empty value, which the callers read as
 * no.
 */
#include "platform/qt/DesktopDisplayPower.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace zorva {
namespace {

const QString MUTTER_SERVICE = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString MUTTER_PATH = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
const QString MUTTER_INTERFACE = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString POWER_SAVE_MODE = QStringLiteral("PowerSaveMode");
// Mutter's modes: 0 on, 1 standby, 2 suspend, 3 off, -1 unknown.
constexpr int MUTTER_MODE_OFF = 3;
constexpr int MUTTER_MODE_UNKNOWN = -1;

const QString PLASMA_SERVICE = QStringLiteral("org.kde.Solid.PowerManagement");
const QString PLASMA_PATH = QStringLiteral("/org/kde/Solid/PowerManagement/Actions/DPMSControl");
const QString PLASMA_INTERFACE =
    QStringLiteral("org.kde.Solid.PowerManagement.Actions.DPMSControl");

const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage Call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    // A made-up error message keeps the callers' one check, type() == ReplyMessage, correct even
    // when there is no bus at all.
    if (!bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                         QStringLiteral("no session bus"));
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, static_cast<int>(DISPLAY_CALL_TIMEOUT.count()));
}

// The reply's first argument, unwrapped from a variant where it is one.
QVariant FirstArgument(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant first = reply.arguments().constFirst();
    // Properties.Get answers with a D-Bus variant; without unwrapping, toInt in CanPowerOff would
    // see a QDBusVariant and fail.
    if (first.canConvert<QDBusVariant>())
        return first.value<QDBusVariant>().variant();
    return first;
}

}  // namespace

bool MutterDisplayPower::CanPowerOff() {
    const QVariant mode =
        FirstArgument(Call(bus_, MUTTER_SERVICE, MUTTER_PATH, PROPERTIES, QStringLiteral("Get"),
                           {MUTTER_INTERFACE, POWER_SAVE_MODE}));
    // An error reply yields an empty QVariant, so isNumber stays false; a reply of 0 (on) gives
    // true, and -1 gives false.
    bool isNumber = false;
    const int value = mode.toInt(&isNumber);
    return isNumber && value != MUTTER_MODE_UNKNOWN;
}

bool MutterDisplayPower::PowerOff() {
    if (!CanPowerOff())
        return false;
    // The new value must travel as a D-Bus variant, hence the QDBusVariant wrapped inside the
    // QVariant.
    const QDBusMessage reply =
        Call(bus_, MUTTER_SERVICE, MUTTER_PATH, PROPERTIES, QStringLiteral("Set"),
             {MUTTER_INTERFACE, POWER_SAVE_MODE,
              QVariant::fromValue(QDBusVariant(QVariant(MUTTER_MODE_OFF)))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PlasmaDisplayPower::CanPowerOff() {
    // A missing service or an error reply gives an empty QVariant, whose toBool is false.
    return FirstArgument(Call(bus_, PLASMA_SERVICE, PLASMA_PATH, PLASMA_INTERFACE,
                              QStringLiteral("isSupported")))
        .toBool();
}

bool PlasmaDisplayPower::PowerOff() {
    if (!CanPowerOff())
        return false;
    return Call(bus_, PLASMA_SERVICE, PLASMA_PATH, PLASMA_INTERFACE, QStringLiteral("turnOff"))
               .type() == QDBusMessage::ReplyMessage;
}

bool FirstCapableDisplayPower::CanPowerOff() {
    for (const auto& candidate : candidates_)
        if (candidate->CanPowerOff())
            return true;
    return false;
}

// Only the first capable candidate is tried; if its PowerOff fails, the later candidates are not
// asked.
bool FirstCapableDisplayPower::PowerOff() {
    for (const auto& candidate : candidates_)
        if (candidate->CanPowerOff())
            return candidate->PowerOff();
    return false;
}

std::unique_ptr<DisplayPower> MakeDesktopDisplayPower(QDBusConnection bus,
                                                      std::unique_ptr<DisplayPower> x11) {
    std::vector<std::unique_ptr<DisplayPower>> candidates;
    candidates.push_back(std::make_unique<MutterDisplayPower>(bus));
    candidates.push_back(std::make_unique<PlasmaDisplayPower>(bus));
    // A null x11 is left out, so the chain then ends at Plasma.
    if (x11)
        candidates.push_back(std::move(x11));
    return std::make_unique<FirstCapableDisplayPower>(std::move(candidates));
}

}  // namespace zorva
