// Zorva as a program on an X server of the test's own: keys come from the
// window system (xdotool through XTEST), the player is a scripted one on
// loopback, and the sleep inhibitor is the recording double.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/CSettingsKey.h"
#include "protocol/MessageCodes.h"
#include "tests/client/ui/ScriptedPlayerServer.h"
#include "tests/support/TestWorld.h"
#include "tests/support/XvfbDisplay.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

constexpr char XDOTOOL[] = "/usr/bin/xdotool";

class HardwareKeysEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(test::BinDir() + "/Zorva")) {
            GTEST_FAIL() << "missing, but needed: Zorva in build/bin";
        }
        if (!test::XvfbDisplay::Available() || access(XDOTOOL, X_OK) != 0) {
            GTEST_FAIL() << "missing, but needed: Xvfb and xdotool (scripts/install-deps)";
        }
        display_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(display_->Started());
    }

    void Configure(std::uint16_t port) {
        test::ScopedEnv store("ZORVA_REGISTRY", env_.HandheldRegistry());
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(u"Software\\Oskavel\\Zorva");
        key.WriteString(u"RemoteHost", u"127.0.0.1");
        key.WriteDword(u"RemotePort", port);
        key.WriteDword(u"AutoConnect", 1);
        key.WriteDword(u"ProhibitIdleTimeout", 1);
        key.SetKeyPath(u"Software\\Oskavel\\Zorva\\Keys");
        key.WriteDword(u"Play", 0x74);  // F5
        key.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
        key.SetKeyPath(u"System\\CurrentControlSet\\Control\\Power");
        key.WriteDword(u"DisableGwesPowerOff", 1);
        key.SetKeyPath(u"System\\CurrentControlSet\\Control\\Power\\Timeouts");
        key.WriteDword(u"BattSuspendTimeout", 180);
        key.WriteDword(u"ACSuspendTimeout", 600);
    }

    std::unique_ptr<ChildProcess> StartClient() {
        return std::make_unique<ChildProcess>(
            test::BinDir() + "/Zorva", std::vector<std::string>{},
            std::map<std::string, std::string>{{"DISPLAY", display_->Name()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"ZORVA_REGISTRY", env_.HandheldRegistry()},
                                               {"ZORVA_PROMPT_LOG", env_.Dir().File("prompts")},
                                               {"ZORVA_SYSTEM_POWER", "record"},
                                               {"ZORVA_SYSTEM_POWER_LOG", PowerLog()}});
    }

    // Runs xdotool on the test's display; its output, or nullopt when it
    // failed.
    std::optional<std::string> Xdotool(const std::vector<std::string>& arguments) {
        ChildProcess tool(XDOTOOL, arguments, {{"DISPLAY", display_->Name()}});
        const auto status = tool.Wait(20s);
        if (!status || *status != 0) {
            ADD_FAILURE() << "xdotool failed: " << tool.Stderr();
            return std::nullopt;
        }
        return tool.Stdout();
    }

    std::string PowerLog() const { return env_.Dir().File("power.log"); }

    std::uint32_t DeviceTimeout(const char16_t* name) {
        test::ScopedEnv store("ZORVA_REGISTRY", env_.HandheldRegistry());
        CSettingsKey key(RootKey::HKEY_LOCAL_MACHINE);
        key.SetKeyPath(u"System\\CurrentControlSet\\Control\\Power\\Timeouts");
        return key.ReadDword(name, 0xFFFFFFFF);
    }

    test::IsolatedEnvironment env_;
    std::unique_ptr<test::XvfbDisplay> display_;
};

TEST_F(HardwareKeysEndToEnd, ABoundFKeyReachesThePlayerAndSuspendIsHeldOffMeanwhile) {
    test::ScriptedPlayerServer server;
    Configure(server.Port());
    auto client = StartClient();
    ASSERT_TRUE(server.WaitForConnection());

    // The client's window, once mapped, gets the focus; then F5 goes in
    // through the X server like a real key.
    const auto found = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Zorva$"});
    ASSERT_TRUE(found.has_value());
    const std::string window = found->substr(0, found->find('\n'));
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}).has_value());
    ASSERT_TRUE(Xdotool({"key", "F5"}).has_value());

    ASSERT_TRUE(server.WaitForCommands(1));
    EXPECT_EQ(server.Commands().front().code, CMD_PLAY);
    EXPECT_EQ(server.Commands().front().argument, 0u);

    EXPECT_EQ(DeviceTimeout(u"BattSuspendTimeout"), 0u);
    EXPECT_EQ(test::ReadFile(PowerLog()), "inhibitor take\n");

    ASSERT_TRUE(client->Stop(SIGTERM, 10s).has_value());
    EXPECT_EQ(test::ReadFile(PowerLog()), "inhibitor take\ninhibitor release\n");
    EXPECT_EQ(DeviceTimeout(u"BattSuspendTimeout"), 180u);
    EXPECT_EQ(DeviceTimeout(u"ACSuspendTimeout"), 600u);
}

// A box waits for its answer in an event loop of its own; a termination
// signal ends Zorva all the same. The box here is the one a start shows
// when the handheld's power manager is not set up for Zorva.
TEST_F(HardwareKeysEndToEnd, ATerminationSignalEndsZorvaWhileABoxIsOpen) {
    Configure(test::FreeTcpPort());
    {
        test::ScopedEnv store("ZORVA_REGISTRY", env_.HandheldRegistry());
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(u"Software\\Oskavel\\Zorva");
        key.WriteDword(u"AutoConnect", 0);
        key.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
        key.SetKeyPath(u"System\\CurrentControlSet\\Control\\Power");
        key.WriteDword(u"DisableGwesPowerOff", 0);
    }
    // Real boxes: no scripted answers.
    ChildProcess client(test::BinDir() + "/Zorva", {},
                        {{"DISPLAY", display_->Name()},
                         {"QT_QPA_PLATFORM", "xcb"},
                         {"ZORVA_REGISTRY", env_.HandheldRegistry()},
                         {"ZORVA_SYSTEM_POWER", "record"},
                         {"ZORVA_SYSTEM_POWER_LOG", PowerLog()}});
    ASSERT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Zorva$"}).has_value());
    // Far below "never", far above what an exit takes on a loaded machine.
    EXPECT_EQ(client.Stop(SIGTERM, 3s), 0) << client.Stderr();
}

}  // namespace
}  // namespace zorva
