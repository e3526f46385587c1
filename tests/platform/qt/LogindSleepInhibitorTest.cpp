#include "platform/qt/LogindSleepInhibitor.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Never Take on a LogindSleepInhibitor that can reach logind: it would keep
// this machine awake.
TEST(LogindSleepInhibitor, HoldsNothingWithoutASystemBus) {
    test::TempDir dir;
    test::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.File("no-bus"));
    ASSERT_FALSE(QDBusConnection::systemBus().isConnected());
    LogindSleepInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.Take());
    EXPECT_FALSE(inhibitor.Held());
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.Held());
}

}  // namespace
}  // namespace zorva
