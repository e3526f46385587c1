/*
 * Builds each test's CServerApp from doubles held as fixture members, so a test changes a member
 * before Start and the server sees it through the ServerEnvironment that Environment fills. The
 * clock and the computer name reach the server as lambdas that read the members, so a test can
 * move them while the server runs. Start and StopApp quit any running app before replacing or
 * dropping it, and the destructor quits one still running.
 */
#pragma once
// A CServerApp with a fake player window, scripted message boxes, a
// recording SystemPower, a fake (or a stalled) resolver and a frozen clock, over a
// temporary settings store. Test thread only.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FakePlayerWindow.h"
#include "PluginDoubles.h"
#include "common/CSettingsKey.h"
#include "platform/RecordingSystemPower.h"
#include "platform/ScriptedPrompter.h"
#include "plugin/CServerApp.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {

inline constexpr const char* TEST_PROGRAM_PATH = "/opt/zorva/bin/zorva-player";
inline constexpr std::uint32_t TEST_PLAYER_VERSION = 0x5094;

// Polls like the player's wait, counts the tests of the condition, and
// plays the player's quit when told to.
class ScriptedWait final : public ConditionWait {
public:
    // Tests the condition before quit and the deadline, so a condition already true counts as Done
    // even after quit; every test counts in polls, with a 20 ms sleep between tries.
    WaitOutcome Wait(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            ++polls;
            if (done())
                return WaitOutcome::Done;
            if (quit)
                return WaitOutcome::Quit;
            if (std::chrono::steady_clock::now() >= deadline)
                return WaitOutcome::TimedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::atomic<int> polls{0};
    std::atomic<bool> quit{false};
};

class ServerFixture : public ::testing::Test {
protected:
    // The record points at the fake window, and the window answers the version query with
    // TEST_PLAYER_VERSION, so a test sets only what else it needs.
    ServerFixture() {
        record.playerWindow = window.Handle();
        window.AnswerIpc(IPC_GETVERSION, TEST_PLAYER_VERSION);
    }
    ~ServerFixture() override {
        if (app)
            app->Quit();
    }

    // The settings of TCP/IP mode on a free port, the first run done.
    void ConfigureTcpIp(const std::string& remoteHost) {
        ASSERT_TRUE(WritePluginSettings(port, remoteHost));
    }

    static CSettingsKey Key(const char* path = ZORVA_KEY_PATH) {
        CSettingsKey key;
        key.SetKeyPath(path);
        return key;
    }

    ServerEnvironment Environment() {
        ServerEnvironment environment;
        environment.record = &record;
        environment.prompter = &prompter;
        environment.power = power.get();
        environment.settingsUi = &ui;
        environment.nameLookup = nameLookup;
        environment.findWindow = findWindow;
        environment.computerName = [this] { return computerName; };
        environment.tick = [this] { return now.load(); };
        environment.programPath = TEST_PROGRAM_PATH;
        environment.handOverLimit = handOverLimit;
        environment.storeWait = &storeWait;
        environment.storeWaitLimit = storeWaitLimit;
        environment.statusPoll = statusPoll;
        return environment;
    }

    CServerApp& Start() {
        // Quitting the earlier app first lets a test call Start again in a loop, as the
        // access-check rows do.
        if (app)
            app->Quit();
        app = std::make_unique<CServerApp>(Environment());
        app->Init();
        return *app;
    }

    void StopApp() {
        if (app)
            app->Quit();
        app.reset();
    }

    // Connects and reads the greeting.
    bool ConnectGreeted(LoopbackPeer& client) {
        if (!client.ConnectWhenListening(port))
            return false;
        const auto hello = client.Read(HELLO_PACKET_SIZE);
        // A greeting must be HELLO_PACKET_SIZE bytes whose first two bytes match; a refusal or an
        // early close makes this false.
        return hello && (*hello)[0] == 0x00 && (*hello)[1] == 0x0B;
    }

    IsolatedEnvironment isolated;
    FakePlayerWindow window;
    PluginRecord record{PLUGIN_RECORD_VERSION, "test", nullptr, nullptr, nullptr, nullptr, nullptr};
    ScriptedPrompter prompter;
    std::unique_ptr<RecordingSystemPower> power = std::make_unique<RecordingSystemPower>();
    FakeSettingsUi ui;
    FakeNameLookup lookup;
    StalledNameLookup stalledLookup;
    // Points at lookup; a test can point it at stalledLookup before Start to give the server a
    // resolver that never answers.
    NameLookup* nameLookup = &lookup;
    std::function<HWND(const char*)> findWindow;
    std::string computerName = "MyPC";
    // Atomic because the server's threads read it through tick while the test moves it.
    std::atomic<std::uint32_t> now{1'000'000};
    std::chrono::milliseconds statusPoll{0};  // 0: the real beat
    // Chosen once per fixture; a test that restarts the server on a new port assigns it before
    // ConfigureTcpIp.
    std::uint16_t port = FreeTcpPort();
    std::chrono::milliseconds handOverLimit = HAND_OVER_LIMIT;
    ScriptedWait storeWait;
    std::chrono::milliseconds storeWaitLimit = STORE_WAIT_LIMIT;
    // Declared last, so it is destroyed before the doubles it points at.
    std::unique_ptr<CServerApp> app;
};

}  // namespace zorva::test
