#include "platform/x11/X11DisplayPower.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "tests/support/XvfbDisplay.h"

namespace zorva {
namespace {

// Only ever named displays of the test's own: never the machine's.

TEST(X11DisplayPower, WithoutAnXServerNothingCanBeSwitchedOff) {
    X11DisplayPower power(":" + std::to_string(0x7FFF));
    EXPECT_FALSE(power.CanPowerOff());
    EXPECT_FALSE(power.PowerOff());
}

TEST(X11DisplayPower, AServerWithoutDpmsCannotSwitchOff) {
    // Xvfb has no DPMS extension.
    test::XvfbDisplay display;
    if (!display.Started()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    X11DisplayPower power(display.Name());
    EXPECT_FALSE(power.CanPowerOff());
    EXPECT_FALSE(power.PowerOff());
}

}  // namespace
}  // namespace zorva
