#include <gtest/gtest.h>

#include "common/CSettingsKey.h"
#include "platform/RecordingSystemPower.h"
#include "platform/qt/LogindSystemPower.h"
#include "platform/qt/SystemPowerFactory.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Never Schedule on a LogindSystemPower here: it would power the machine off.

TEST(SystemPowerFactory, PicksTheDoubleByEnvironmentOrStoreAndLogindOtherwise) {
    test::IsolatedEnvironment env;
    test::ScopedEnv noMode("ZORVA_SYSTEM_POWER", std::nullopt);
    test::ScopedEnv log("ZORVA_SYSTEM_POWER_LOG", env.Dir().File("power.log"));

    auto power = MakeSystemPower();
    EXPECT_NE(dynamic_cast<LogindSystemPower*>(power.get()), nullptr);

    {
        test::ScopedEnv record("ZORVA_SYSTEM_POWER", "record");
        power = MakeSystemPower();
        ASSERT_NE(dynamic_cast<RecordingSystemPower*>(power.get()), nullptr);
        power->Schedule(false, std::chrono::seconds(10), "vom Schalter");
        EXPECT_EQ(test::ReadFile(env.Dir().File("power.log")), "poweroff\t10\tvom Schalter\n");
    }
    {
        test::ScopedEnv other("ZORVA_SYSTEM_POWER", "logind");
        EXPECT_NE(dynamic_cast<LogindSystemPower*>(MakeSystemPower().get()), nullptr);
    }

    CSettingsKey key;
    key.SetKeyPath("Software\\Oskavel\\Zorva");
    key.WriteDword("SystemPowerDouble", 1);
    EXPECT_NE(dynamic_cast<RecordingSystemPower*>(MakeSystemPower().get()), nullptr);
    key.WriteDword("SystemPowerDouble", 0);
    EXPECT_NE(dynamic_cast<LogindSystemPower*>(MakeSystemPower().get()), nullptr);
}

// The plug-in makes its SystemPower while the player starts: a store held by
// another program must not hold up the start, and the store's choice of the
// double must still count once it is free.
TEST(SystemPowerFactory, AStoreHeldAtTheStartIsReadAtTheFirstUse) {
    test::IsolatedEnvironment env;
    test::ScopedEnv noMode("ZORVA_SYSTEM_POWER", std::nullopt);
    test::ScopedEnv log("ZORVA_SYSTEM_POWER_LOG", env.Dir().File("power.log"));
    // Whatever goes wrong, logind stays out of reach.
    test::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + env.Dir().File("no-bus"));
    CSettingsKey key;
    key.SetKeyPath("Software\\Oskavel\\Zorva");
    key.WriteDword("SystemPowerDouble", 1);

    test::StoreLock held(env.Registry());
    auto power = MakeSystemPower();
    ASSERT_EQ(dynamic_cast<LogindSystemPower*>(power.get()), nullptr)
        << "a store it could not read must not mean logind";
    held.Release();
    EXPECT_TRUE(power->Schedule(true, std::chrono::seconds(10), "nach der Sperre"));
    EXPECT_EQ(test::ReadFile(env.Dir().File("power.log")), "reboot\t10\tnach der Sperre\n");
}

TEST(LogindSystemPower, AllowsNothingWithoutASystemBus) {
    test::TempDir dir;
    // A bus address where nothing listens: the query cannot reach logind.
    test::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.File("no-bus"));
    LogindSystemPower power;
    EXPECT_FALSE(power.IsAllowed(false));
    EXPECT_FALSE(power.IsAllowed(true));
}

}  // namespace
}  // namespace zorva
