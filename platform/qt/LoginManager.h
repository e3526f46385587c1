#pragma once
// Calls to systemd-logind's manager on the system bus. Any thread; each call
// blocks for its answer, at most LOGIN_CALL_TIMEOUT.

#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <chrono>

namespace zorva {

inline constexpr std::chrono::milliseconds LOGIN_CALL_TIMEOUT{5000};

// The reply, or an error message when there is no system bus or no answer.
QDBusMessage CallLoginManager(const QString& method, const QVariantList& arguments);

}  // namespace zorva
