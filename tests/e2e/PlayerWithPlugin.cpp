/*
 * Runs the built zorva-player with gen_Zorva as a child process, on the port drawn when the object
 * is made. Start and StartWindowed both write the plug-in's settings for that port before
 * launching, so the server listens where ConnectGreeted and Port look. Stop ends whichever process
 * the last start made.
 */
#include "tests/e2e/PlayerWithPlugin.h"

#include <signal.h>

#include <filesystem>

#include "tests/support/PluginSettings.h"

namespace zorva::test {

using namespace std::chrono_literals;

bool PlayerWithPlugin::Available() {
    return std::filesystem::exists(BinDir() + "/zorva-player") &&
           std::filesystem::exists(BinDir() + "/plugins/gen_Zorva.so");
}

void PlayerWithPlugin::Start(const std::string& music,
                             std::map<std::string, std::string> environment) {
    WritePluginSettings(port_);
    // emplace keeps any QT_QPA_PLATFORM the caller passed, so this is only the default.
    environment.emplace("QT_QPA_PLATFORM", "offscreen");
    player_ = std::make_unique<ChildProcess>(
        BinDir() + "/zorva-player", std::vector<std::string>{"--headless", music}, environment);
}

void PlayerWithPlugin::StartWindowed(const std::string& music, const std::string& display,
                                     std::map<std::string, std::string> environment) {
    WritePluginSettings(port_);
    environment.emplace("QT_QPA_PLATFORM", "xcb");
    environment.emplace("DISPLAY", display);
    player_ = std::make_unique<ChildProcess>(BinDir() + "/zorva-player",
                                             std::vector<std::string>{music}, environment);
}

std::optional<int> PlayerWithPlugin::Stop() {
    // Nothing started, or it has already ended: this is reported as a clean exit.
    if (!player_ || !player_->Running())
        return 0;
    return player_->Stop(SIGTERM, 10s);
}

bool PlayerWithPlugin::ConnectGreeted(LoopbackPeer& client) {
    return WaitUntil(
        [&] {
            if (!client.ConnectWhenListening(port_, 200ms))
                return false;
            return client.Read(HELLO_PACKET_SIZE, 3s).has_value();
        },
        20s);
}

}  // namespace zorva::test
