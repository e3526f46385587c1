/*
 * Tests the handheld's power handling in three layers. DevicePowerPolicy prevents suspend by
 * saving the device's two suspend timeouts into the client key and zeroing them; it puts them back
 * on restore and signals the reload event on each call. HandheldPowerManager reads the timeouts
 * when that event fires and holds a sleep inhibitor while both are zero. TurnDisplayOff switches
 * the display off or prompts. HandheldPowerTest wires all of this to a main window and checks the
 * state during a run and after exit.
 */
#include <gtest/gtest.h>

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/DevicePowerPolicy.h"
#include "client/ui/HandheldPowerManager.h"
#include "client/ui/HardwareKeyRegistration.h"
#include "client/ui/PowerSettings.h"
#include "common/CSettingsKey.h"
#include "platform/LocalNamedEvents.h"
#include "platform/RecordingDisplayPower.h"
#include "platform/RecordingSleepInhibitor.h"
#include "platform/ScriptedPrompter.h"
#include "platform/doubles/RecordingHotKeys.h"
#include "platform/doubles/RecordingNamedEvent.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {
namespace {

// The default for reads, so a value that was never written shows up as this instead of as a
// plausible number.
constexpr std::uint32_t MISSING = 0xDEADBEEF;

CSettingsKey Key(RootKey root, const char16_t* path) {
    CSettingsKey key(root);
    key.SetKeyPath(path);
    return key;
}

CSettingsKey Power() {
    return Key(RootKey::HKEY_LOCAL_MACHINE, POWER_KEY_PATH);
}
CSettingsKey DeviceTimeouts() {
    return Key(RootKey::HKEY_LOCAL_MACHINE, TIMEOUTS_KEY_PATH);
}
CSettingsKey Client() {
    return Key(RootKey::HKEY_CURRENT_USER, CLIENT_KEY_PATH);
}

struct Pair {
    std::uint32_t battery;
    std::uint32_t external;
    bool operator==(const Pair&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pair& p) {
    return out << "{" << p.battery << ", " << p.external << "}";
}

// Battery first and external second, the same order as Write and the Pair fields.
Pair Read(const CSettingsKey& key) {
    return {key.ReadDword(BATT_SUSPEND_TIMEOUT, MISSING),
            key.ReadDword(AC_SUSPEND_TIMEOUT, MISSING)};
}

void Write(CSettingsKey key, Pair values) {
    key.WriteDword(BATT_SUSPEND_TIMEOUT, values.battery);
    key.WriteDword(AC_SUSPEND_TIMEOUT, values.external);
}

class PowerPolicyTest : public ::testing::Test {
protected:
    // A flag of 1 lets the policy act; the legacy test shows that 0 or an absent flag makes it
    // refuse.
    PowerPolicyTest() { Power().WriteDword(DISABLE_GWES_POWER_OFF, 1); }

    IsolatedEnvironment environment;
    ScriptedPrompter prompter;
    // The reload event is listed as present, so the policy's signal succeeds.
    RecordingNamedEvent events{{RELOAD_ACTIVITY_TIMEOUTS_EVENT}};
    DevicePowerPolicy policy{prompter, events};
};

TEST_F(PowerPolicyTest, PreventSavesTheTimeoutsAndRestorePutsThemBack) {
    Write(DeviceTimeouts(), {180, 600});

    EXPECT_TRUE(policy.ApplyPowerPolicy(false));
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{0, 0}));
    // The saved copy goes into the client key under the same value names.
    EXPECT_EQ(Read(Client()), (Pair{180, 600}));

    EXPECT_TRUE(policy.ApplyPowerPolicy(true));
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{180, 600}));
    // Restore zeroes the saved copy, so nothing is left to put back a second time.
    EXPECT_EQ(Read(Client()), (Pair{0, 0}));

    // A second restore changes nothing.
    Write(DeviceTimeouts(), {45, 46});
    // With only zeros saved, this restore writes nothing, and the device keeps 45 and 46.
    EXPECT_TRUE(policy.ApplyPowerPolicy(true));
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{45, 46}));

    // One signal attempt per call, including the restore that had nothing to put back.
    EXPECT_EQ(events.Attempts(), std::vector<std::string>(3, RELOAD_ACTIVITY_TIMEOUTS_EVENT));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(PowerPolicyTest, ATimeoutOfZeroIsSavedAsZeroAndNotWrittenBack) {
    Write(DeviceTimeouts(), {0, 600});
    policy.ApplyPowerPolicy(false);
    EXPECT_EQ(Read(Client()), (Pair{0, 600}));

    // Whatever the device's battery value is by now stays.
    DeviceTimeouts().WriteDword(BATT_SUSPEND_TIMEOUT, 42);
    // A saved zero counts as nothing to restore, so only the external value is written back.
    policy.ApplyPowerPolicy(true);
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{42, 600}));
}

TEST_F(PowerPolicyTest, OldPowerManagementIsReportedAndNothingTouched) {
    for (const bool missing : {true, false}) {
        // Each pass gets its own environment, prompter and event; in the missing pass the flag is
        // expected to be absent.
        IsolatedEnvironment fresh;
        ScriptedPrompter prompts;
        RecordingNamedEvent reload{{RELOAD_ACTIVITY_TIMEOUTS_EVENT}};
        DevicePowerPolicy legacy(prompts, reload);
        if (!missing) {
            Power().WriteDword(DISABLE_GWES_POWER_OFF, 0);
        }
        Write(DeviceTimeouts(), {180, 600});
        Write(Client(), {30, 60});

        // Both directions refuse and show the notice once each. They leave both keys as they were
        // and never signal.
        EXPECT_FALSE(legacy.ApplyPowerPolicy(true));
        EXPECT_FALSE(legacy.ApplyPowerPolicy(false));
        EXPECT_EQ(Read(DeviceTimeouts()), (Pair{180, 600}));
        EXPECT_EQ(Read(Client()), (Pair{30, 60}));
        EXPECT_TRUE(reload.Attempts().empty());
        const auto shown = prompts.Prompts();
        ASSERT_EQ(shown.size(), 2u);
        for (const auto& prompt : shown) {
            EXPECT_EQ(prompt.text, MSG_LEGACY_POWER_MANAGEMENT);
            EXPECT_EQ(prompt.caption, CLIENT_CAPTION);
            EXPECT_EQ(prompt.icon, PromptIcon::Information);
            EXPECT_EQ(prompt.buttons, PromptButtons::Ok);
        }
    }
}

TEST_F(PowerPolicyTest, WithoutThePowerManagersEventTheValuesStillChange) {
    // No named events are listed, so signalling fails. The policy still writes the timeouts but
    // reports false.
    RecordingNamedEvent noManager;
    DevicePowerPolicy unnotified(prompter, noManager);
    Write(DeviceTimeouts(), {180, 600});
    EXPECT_FALSE(unnotified.ApplyPowerPolicy(false));
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{0, 0}));
    EXPECT_EQ(noManager.Attempts(), std::vector<std::string>{RELOAD_ACTIVITY_TIMEOUTS_EVENT});
}

TEST(HandheldPowerManager, TheFirstRunWritesItsOwnConfiguration) {
    IsolatedEnvironment environment;
    LocalNamedEvents events;
    RecordingSleepInhibitor inhibitor;
    { HandheldPowerManager manager(events, inhibitor); }
    EXPECT_EQ(Power().ReadDword(DISABLE_GWES_POWER_OFF, MISSING), 1u);
    EXPECT_EQ(Read(DeviceTimeouts()),
              (Pair{DEFAULT_SUSPEND_TIMEOUT_SECONDS, DEFAULT_SUSPEND_TIMEOUT_SECONDS}));
    EXPECT_TRUE(inhibitor.Calls().empty());
}

TEST(HandheldPowerManager, AnExistingConfigurationStaysAsItIs) {
    IsolatedEnvironment environment;
    Power().WriteDword(DISABLE_GWES_POWER_OFF, 0);
    // An existing flag of 0 and timeouts of 0 and 90 must be left unchanged.
    Write(DeviceTimeouts(), {0, 90});
    LocalNamedEvents events;
    RecordingSleepInhibitor inhibitor;
    HandheldPowerManager manager(events, inhibitor);
    EXPECT_EQ(Power().ReadDword(DISABLE_GWES_POWER_OFF, MISSING), 0u);
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{0, 90}));
}

TEST(HandheldPowerManager, HoldsTheInhibitorExactlyWhileBothTimeoutsAreZero) {
    IsolatedEnvironment environment;
    LocalNamedEvents events;
    RecordingSleepInhibitor inhibitor;
    {
        HandheldPowerManager manager(events, inhibitor);
        EXPECT_FALSE(inhibitor.Held());

        Write(DeviceTimeouts(), {0, 0});
        // Writing the timeouts alone does not change the inhibitor; only a reload event makes the
        // manager read them.
        EXPECT_FALSE(inhibitor.Held()) << "only a reload reads them";
        EXPECT_TRUE(events.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT));
        EXPECT_TRUE(inhibitor.Held());
        // A second reload while both timeouts are still zero adds no call, as the final call list
        // shows.
        EXPECT_TRUE(events.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT));

        Write(DeviceTimeouts(), {0, 600});
        events.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT);
        // One nonzero timeout is enough to release the inhibitor.
        EXPECT_FALSE(inhibitor.Held());

        Write(DeviceTimeouts(), {0, 0});
        events.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT);
    }
    // Destroying the manager while it holds the inhibitor releases it, which gives the fourth
    // call.
    EXPECT_FALSE(inhibitor.Held());
    EXPECT_EQ(inhibitor.Calls(), (std::vector<std::string>{"take", "release", "take", "release"}));
    // Once the manager is gone, the event can no longer be set.
    EXPECT_FALSE(events.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT));
}

TEST(HandheldPowerManager, WithoutLogindTheClientGoesOn) {
    IsolatedEnvironment environment;
    Write(DeviceTimeouts(), {0, 0});
    Power().WriteDword(DISABLE_GWES_POWER_OFF, 1);
    LocalNamedEvents events;
    // An inhibitor that cannot be taken; Held stays false and the manager goes on without error.
    RecordingSleepInhibitor unavailable(false);
    HandheldPowerManager manager(events, unavailable);
    EXPECT_FALSE(unavailable.Held());
    // Each reload tries again.
    EXPECT_TRUE(events.SetEvent(RELOAD_ACTIVITY_TIMEOUTS_EVENT));
    // One attempt from the constructor, which finds both timeouts zero, and one from the reload.
    EXPECT_EQ(unavailable.Calls(), (std::vector<std::string>{"take", "take"}));
}

TEST(TurnDisplayOff, SwitchesOffOrSaysItCannot) {
    for (const bool supported : {true, false}) {
        ScriptedPrompter prompter;
        RecordingDisplayPower display(supported);
        TurnDisplayOff(display, prompter);
        // When supported, the display powers off once with no prompt. When not, one Stop prompt
        // appears and nothing powers off.
        EXPECT_EQ(display.PowerOffs(), supported ? 1 : 0);
        const auto shown = prompter.Prompts();
        ASSERT_EQ(shown.size(), supported ? 0u : 1u);
        if (!supported) {
            EXPECT_EQ(shown[0].text, MSG_DISPLAY_OFF_UNSUPPORTED);
            EXPECT_EQ(shown[0].icon, PromptIcon::Stop);
            EXPECT_EQ(shown[0].buttons, PromptButtons::Ok);
        }
    }
}

// The whole chain as the program wires it: main window, policy, the power
// manager behind its named event, and a recording inhibitor.
class HandheldPowerTest : public ::testing::Test {
protected:
    HandheldPowerTest() {
        Client().WriteString(u"RemoteHost", u"127.0.0.1");
        // A free port and AutoConnect 0, so the window never connects in these tests.
        Client().WriteDword(u"RemotePort", FreeTcpPort());
        Client().WriteDword(u"AutoConnect", 0);
    }

    void Run() {
        // The manager is built before the policy, so its event exists when the policy first
        // signals. Locals go in reverse order, so the dialog is gone before the manager.
        HandheldPowerManager manager(events, inhibitor);
        DevicePowerPolicy policy(prompter, events);
        RecordingHotKeys hotKeys;
        HardwareKeyRegistration keys(hotKeys);
        RecordingDisplayPower display;
        StoreConnectionSettings settings;
        WakeOnLanSender wakeOnLan(prompter, UdpDestination{0x7F000001u, FreeTcpPort()});
        CMainDialog dialog(ClientServices{prompter, policy, keys, settings, wakeOnLan, display});
        dialog.OnInitDialog();
        // Runs after start-up and before exit, so it sees the state the window holds while
        // running.
        afterStart();
        // The tests check the exit state after the dialog has closed and every local of Run has
        // gone.
        dialog.done(QDialog::Accepted);
    }

    IsolatedEnvironment environment;
    ScriptedPrompter prompter;
    LocalNamedEvents events;
    RecordingSleepInhibitor inhibitor;
    std::function<void()> afterStart = [] {};
};

TEST_F(HandheldPowerTest, PreventsSuspendWhileRunningAndRestoresAtExit) {
    Power().WriteDword(DISABLE_GWES_POWER_OFF, 1);
    Write(DeviceTimeouts(), {180, 600});
    // Prohibiting the idle timeout makes start-up prevent suspend.
    Client().WriteDword(u"ProhibitIdleTimeout", 1);
    afterStart = [&] {
        EXPECT_EQ(Read(DeviceTimeouts()), (Pair{0, 0}));
        EXPECT_EQ(Read(Client()), (Pair{180, 600}));
        EXPECT_TRUE(inhibitor.Held());
    };
    Run();
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{180, 600}));
    EXPECT_EQ(Read(Client()), (Pair{0, 0}));
    // One take when the zeroed timeouts were reloaded at start, and one release when they came
    // back at exit.
    EXPECT_EQ(inhibitor.Calls(), (std::vector<std::string>{"take", "release"}));
    EXPECT_TRUE(prompter.Prompts().empty());
}

// A killed client leaves zeros on the device and its saved copy in the client key.
TEST_F(HandheldPowerTest, AKilledClientsTimeoutsComeBackAtTheNextStartEvenWithTheSettingOff) {
    Power().WriteDword(DISABLE_GWES_POWER_OFF, 1);
    Write(DeviceTimeouts(), {0, 0});
    Write(Client(), {180, 600});
    Client().WriteDword(u"ProhibitIdleTimeout", 0);
    afterStart = [&] {
        // Start-up restores the saved values even with the setting off, and then does not zero
        // them again.
        EXPECT_EQ(Read(DeviceTimeouts()), (Pair{180, 600}));
        EXPECT_EQ(Read(Client()), (Pair{0, 0}));
        EXPECT_FALSE(inhibitor.Held());
    };
    Run();
}

TEST_F(HandheldPowerTest, OldPowerManagementIsReportedAtStartAndAtExit) {
    Power().WriteDword(DISABLE_GWES_POWER_OFF, 0);
    Write(DeviceTimeouts(), {180, 600});
    Client().WriteDword(u"ProhibitIdleTimeout", 1);
    // Start-up shows the notice twice, once per refused policy call, and exit shows a third.
    afterStart = [&] { EXPECT_EQ(prompter.Texts().size(), 2u); };
    Run();
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>(3, MSG_LEGACY_POWER_MANAGEMENT));
    EXPECT_EQ(Read(DeviceTimeouts()), (Pair{180, 600}));
    // Nothing was zeroed, so the inhibitor is not held.
    EXPECT_FALSE(inhibitor.Held());
}

}  // namespace
}  // namespace zorva::test
