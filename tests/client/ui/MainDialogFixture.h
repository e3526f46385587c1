/*
 * Builds the main window for UI tests from recording and scripted doubles. The constructor points
 * the client's settings at the scripted player server; Start then writes AutoConnect, creates and
 * initialises the dialog, and optionally waits until it is connected and showing a first status
 * record. Tests read what the server received through CommandsAfter, counting from an offset they
 * record themselves. DeviceLog stands in for both the power policy and the hardware keys, so one
 * call log shows how the two interleave.
 */
#pragma once
// A main window wired to a scripted prompter, recording device services and
// a scripted player on 127.0.0.1, with its own settings store.

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptedPlayerServer.h"
#include "client/core/ConnectionSettings.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/CImageButton.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/CNowPlayingView.h"
#include "client/ui/HardwareKeys.h"
#include "client/ui/PowerPolicy.h"
#include "common/CSettingsKey.h"
#include "platform/RecordingDisplayPower.h"
#include "platform/ScriptedPrompter.h"
#include "tests/client/ReadGate.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {

// Every call, in order: "power restore", "power prevent", "keys take",
// "keys release".
class DeviceLog : public PowerPolicy, public HardwareKeys {
public:
    bool ApplyPowerPolicy(bool restore) override {
        calls.push_back(restore ? "power restore" : "power prevent");
        // Always reports success, so the dialog never takes a failure path for the power policy.
        return true;
    }
    void RegisterHardwareKeys(QWidget*, bool take) override {
        calls.push_back(take ? "keys take" : "keys release");
    }
    std::vector<std::string> calls;
};

// The handheld store's settings behind a gate the test can hold.
class GatedStoreSettings : public StoreConnectionSettings {
public:
    // Passes the gate before reading, so a test holding the gate stalls whoever reads the settings
    // at this point.
    ConnectionSettings Read() const override {
        gate.Pass();
        return StoreConnectionSettings::Read();
    }

    ReadGate gate;
};

inline CSettingsKey ClientSettings() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(CLIENT_KEY_PATH);
    return key;
}

inline bool WaitFor(const std::function<bool()>& condition) {
    // Gives up after 10000 ms and returns false, which the callers turn into a failed assertion.
    return QTest::qWaitFor(condition, 10000);
}

class MainDialogTest : public ::testing::Test {
protected:
    // wakeOnLan_ is declared after prompter, so the prompter it is given has already been built.
    MainDialogTest() : wakeOnLan_(prompter, UdpDestination{0x7F000001u, FreeTcpPort()}) {
        ClientSettings().WriteString(u"RemoteHost", u"127.0.0.1");
        ClientSettings().WriteDword(u"RemotePort", server.Port());
    }

    // Members are destroyed in reverse order of declaration, and wakeOnLan_ comes after dialog;
    // resetting here destroys the dialog while every service it was built from still exists.
    ~MainDialogTest() override { dialog.reset(); }

    // Builds and starts the window; with `connect` it waits for the
    // connection and its first status record.
    void Start(bool connect, const StatusRecord& first = PlayingRecord()) {
        ClientSettings().WriteDword(u"AutoConnect", connect ? 1 : 0);
        dialog = std::make_unique<CMainDialog>(
            ClientServices{prompter, device, device, settings, wakeOnLan_, display});
        // ASSERT_TRUE in a void helper only returns from Start, so callers carry on past a failed
        // start unless they check for it.
        ASSERT_TRUE(dialog->OnInitDialog());
        if (connect) {
            ASSERT_TRUE(server.WaitForConnection());
            ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Connected(); }));
            ASSERT_TRUE(server.SendStatus(first));
            // Waiting for the status display state makes every test start from the values of
            // `first`.
            ASSERT_TRUE(
                WaitFor([&] { return dialog->Connection().DisplayState() == DISPLAY_STATUS; }));
        }
    }

    // A playing record with volume 120, the middle value the volume key test steps up and down
    // from.
    static StatusRecord PlayingRecord() {
        StatusRecord r;
        r.sampleRate = 44;
        r.bitrate = 192;
        r.channels = 2;
        r.trackLength = 200;
        r.position = 10;
        r.playlistLength = 5;
        r.playlistIndex = 1;
        r.playState = 1;
        r.volume = 120;
        r.title = "Song";
        r.artist = "Band";
        r.fileName = "C:\\Music\\Band - Song.mp3";
        return r;
    }

    template <typename T>
    T* Control(int id) {
        return dialog->findChild<T*>(QString::number(id));
    }

    // Commands after the first `skip`, waiting until `count` of them arrived.
    std::vector<CommandPacket> CommandsAfter(std::size_t skip, std::size_t count) {
        EXPECT_TRUE(server.WaitForCommands(skip + count));
        const auto all = server.Commands();
        // min keeps the start iterator inside the vector when fewer than `skip` commands exist.
        // The result holds every command after `skip`, which may be more than `count`.
        return {all.begin() + static_cast<long>(std::min(skip, all.size())), all.end()};
    }

    WakeOnLanSender& WakeOnLan() { return wakeOnLan_; }

    IsolatedEnvironment environment;
    ScriptedPlayerServer server;
    ScriptedPrompter prompter;
    DeviceLog device;
    RecordingDisplayPower display;
    GatedStoreSettings settings;
    std::unique_ptr<CMainDialog> dialog;

private:
    WakeOnLanSender wakeOnLan_;
};

}  // namespace zorva::test

namespace zorva {

inline bool operator==(const CommandPacket& a, const CommandPacket& b) {
    return a.code == b.code && a.argument == b.argument;
}

// Prints the code in hex and then switches back to decimal, so the argument and any later output
// stay decimal.
inline std::ostream& operator<<(std::ostream& out, const CommandPacket& c) {
    return out << "{0x" << std::hex << c.code << std::dec << ", " << c.argument << "}";
}

}  // namespace zorva
