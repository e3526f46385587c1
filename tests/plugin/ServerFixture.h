#pragma once
// A CServerApp with a fake player window, scripted message boxes, a
// recording SystemPower, a fake resolver and a frozen clock, over a
// temporary settings store. Test thread only.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "FakePlayerWindow.h"
#include "LoopbackClient.h"
#include "PluginDoubles.h"
#include "common/CSettingsKey.h"
#include "platform/RecordingSystemPower.h"
#include "platform/ScriptedPrompter.h"
#include "plugin/CServerApp.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {

inline constexpr const char* TEST_PROGRAM_PATH = "/opt/zorva/bin/zorva-player";
inline constexpr std::uint32_t TEST_PLAYER_VERSION = 0x5094;

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() {
        record.playerWindow = window.handle();
        window.AnswerIpc(IPC_GETVERSION, TEST_PLAYER_VERSION);
    }
    ~ServerFixture() override {
        if (app)
            app->Quit();
    }

    // The settings of TCP/IP mode on a free port, the first run done.
    void ConfigureTcpIp(const std::string& remoteHost) {
        Key().WriteDword("FirstRun", 0);
        Key().WriteDword("ActiveSyncModeOff", 1);
        Key().WriteDword("ServerPort", port);
        Key().WriteString("RemoteHost", remoteHost);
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
        environment.nameLookup = &lookup;
        environment.findWindow = findWindow;
        environment.computerName = [this] { return computerName; };
        environment.tick = [this] { return now.load(); };
        environment.programPath = TEST_PROGRAM_PATH;
        environment.statusPollMs = statusPollMs;
        return environment;
    }

    CServerApp& Start() {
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
    bool ConnectGreeted(LoopbackClient& client) {
        if (!client.Connect(port))
            return false;
        const auto hello = client.Read(HELLO_PACKET_SIZE);
        return hello && (*hello)[0] == 0x00 && (*hello)[1] == 0x0B;
    }

    IsolatedEnvironment isolated;
    FakePlayerWindow window;
    PluginRecord record{PLUGIN_RECORD_VERSION, "test", nullptr, nullptr, nullptr, nullptr, nullptr};
    ScriptedPrompter prompter;
    std::unique_ptr<RecordingSystemPower> power = std::make_unique<RecordingSystemPower>();
    FakeSettingsUi ui;
    FakeNameLookup lookup;
    std::function<HWND(const char*)> findWindow;
    std::string computerName = "MyPC";
    std::atomic<std::uint32_t> now{1'000'000};
    int statusPollMs = 0;  // 0: the real beat
    std::uint16_t port = FreeTcpPort();
    std::unique_ptr<CServerApp> app;
};

}  // namespace zorva::test
