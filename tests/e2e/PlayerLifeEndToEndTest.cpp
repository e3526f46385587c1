// The real player with gen_Zorva at the edges of its life: a start while
// another program holds the settings store.

#include <signal.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/PlayerWindowApi.h"
#include "platform/WindowClassLock.h"
#include "tests/e2e/PlayerWithPlugin.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::WaitUntil;

class PlayerLifeEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!test::PlayerWithPlugin::Available())
            GTEST_SKIP() << "needs zorva-player and plugins/gen_Zorva.so in build/bin";
        fs::create_directories(music_);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(
                WriteWav(music_ + "/" + std::to_string(i) + ".wav", {60'000, 8000, 1, 440}));
        ASSERT_TRUE(test::WritePluginSettings(test::FreeTcpPort()));
    }

    std::unique_ptr<ChildProcess> StartPlayer(const std::vector<std::string>& arguments) {
        return std::make_unique<ChildProcess>(test::BinDir() + "/zorva-player", arguments);
    }

    bool Loaded(ChildProcess& player, const std::string& library) {
        return test::ReadFile("/proc/" + std::to_string(player.Pid()) + "/maps").find(library) !=
               std::string::npos;
    }

    test::IsolatedEnvironment env_;
    const std::string music_ = env_.Dir().File("music");
};

// Each part that reads the store at the start (the player's folder record,
// the plug-in's settings and its choice of system power) waits for it
// without holding up the event loop, so a signal ends the player at once.
TEST_F(PlayerLifeEndToEnd, ATerminationSignalWhileTheStoreIsHeldEndsThePlayerAtOnce) {
    // The plug-in reads the store for its choice of system power only
    // without this; logind stays out of reach all the same.
    test::ScopedEnv noPowerDouble("ZORVA_SYSTEM_POWER", std::nullopt);
    test::ScopedEnv noSystemBus("DBUS_SYSTEM_BUS_ADDRESS",
                                "unix:path=" + env_.Dir().File("no-bus"));
    test::StoreLock held(env_.Registry());
    auto player = StartPlayer({"--headless", music_});
    ASSERT_TRUE(WaitUntil([&] { return Loaded(*player, "gen_Zorva.so"); }, 20s))
        << player->Stderr();
    // Well below the store's own waits (5 s and more), well above what an
    // exit takes on a loaded machine.
    EXPECT_EQ(player->Stop(SIGTERM, 2s), 0) << player->Stderr();
}

}  // namespace
}  // namespace zorva
