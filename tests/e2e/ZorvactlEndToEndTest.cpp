// zorvactl as a program against the real player host and its plug-in, on
// loopback with temporary stores and generated music.

#include <signal.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/PluginSettings.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::WaitUntil;

// Result of one zorvactl run; status stays -1 when the wait yields no exit status.
struct CtlRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ZorvactlEndToEnd : public ::testing::Test {
protected:
    // Checks that the three binaries exist, then starts a headless player on a free port with five
    // generated tracks, and waits until zorvactl can reach it.
    void SetUp() override {
        if (!fs::exists(test::BinDir() + "/zorva-player") ||
            !fs::exists(test::BinDir() + "/plugins/gen_Zorva.so") ||
            !fs::exists(test::BinDir() + "/zorvactl")) {
            GTEST_FAIL() << "missing, but needed: zorvactl, zorva-player and plugins/gen_Zorva.so "
                            "in build/bin";
        }
        // The same port goes into the plug-in settings and into every Ctl call, so client and
        // player meet on it.
        port_ = test::FreeTcpPort();
        ASSERT_TRUE(test::WritePluginSettings(port_));  // $ZORVA_REGISTRY of the environment

        std::vector<std::string> arguments = {"--headless"};
        // The fifth title holds non-ASCII bytes, which the playlist and find test relies on.
        const char* titles[] = {"Eins", "Zwei", "Drei", "Vier", "F\xc3\xbcnf"};
        for (int i = 0; i < 5; ++i) {
            const std::string file = env_.Dir().File(std::to_string(i) + ".wav");
            zorva::WavTags tags;
            tags.title = titles[i];
            tags.artist = "Testband";
            // Each track is 30000 ms, which status reports as trackLength 30.
            ASSERT_TRUE(zorva::WriteTaggedWav(file, tags, {.milliseconds = 30000}));
            arguments.push_back(file);
        }
        player_ = std::make_unique<ChildProcess>(
            test::BinDir() + "/zorva-player", arguments,
            std::map<std::string, std::string>{
                {"QT_QPA_PLATFORM", "offscreen"},
                {"ZORVA_PROMPT_LOG", env_.Dir().File("prompts.log")}});
        ASSERT_TRUE(player_->Started());
        // Polls until `status` exits 0, which shows that the plug-in is listening; the player's
        // stderr is printed if that takes longer than 20 s.
        ASSERT_TRUE(WaitUntil([&] { return Ctl({"status"}).status == 0; }, 20s))
            << player_->Stderr();
    }

    void TearDown() override {
        if (player_) {
            // The player must exit with status 0 on SIGTERM within 10 s.
            EXPECT_EQ(player_->Stop(SIGTERM, 10s), 0) << player_->Stderr();
        }
    }

    // The client has a store of its own; host and port come from the line.
    CtlRun Ctl(std::vector<std::string> arguments) {
        // The connection options go after the caller's own arguments, and the registry is the
        // client's own store.
        arguments.insert(arguments.end(), {"--host", "127.0.0.1", "--port", std::to_string(port_),
                                           "--registry", env_.HandheldRegistry()});
        ChildProcess ctl(test::BinDir() + "/zorvactl", arguments);
        CtlRun run;
        // Waits up to 20 s.
        run.status = ctl.Wait(20s).value_or(-1);
        run.out = ctl.Stdout();
        run.err = ctl.Stderr();
        return run;
    }

    test::IsolatedEnvironment env_;
    std::uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> player_;
};

TEST_F(ZorvactlEndToEnd, StatusJsonDescribesThePlayer) {
    const CtlRun run = Ctl({"status", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.front(), '{');
    EXPECT_EQ(run.out.back(), '\n');
    // One newline, at the end, means the JSON object is printed as a single line.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    // A trailing comma pins the whole value, so "playlistLength":5, does not also match 50.
    for (const char* expected :
         {"\"playlistLength\":5,", "\"artist\":\"Testband\"", "\"channels\":1,",
          "\"volume\":", "\"sampleRate\":", "\"bitrate\":", "\"trackLength\":30,", "\"position\":",
          "\"playlistIndex\":", "\"playState\":", "\"shuffle\":", "\"repeat\":", "\"title\":\"",
          "\"fileName\":\""}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " in " << run.out;
    }
}

TEST_F(ZorvactlEndToEnd, PlaylistAndFindListTheEntriesWithTheirIndex) {
    CtlRun run = Ctl({"playlist"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One line per entry in file order: index, a tab, then "artist - title".
    EXPECT_EQ(run.out,
              "0\tTestband - Eins\n1\tTestband - Zwei\n2\tTestband - Drei\n3\tTestband - Vier\n"
              "4\tTestband - F\xc3\xbcnf\n");

    // The query differs from the title in case yet still finds entry 4, and the result keeps the
    // playlist's own index.
    run = Ctl({"find", "F\xc3\x9cNF"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "4\tTestband - F\xc3\xbcnf\n");
}

TEST_F(ZorvactlEndToEnd, JumpPlaysTheEntryAndStatusShowsIt) {
    ASSERT_EQ(Ctl({"jump", "3"}).status, 0);
    CtlRun run;
    // Jump takes effect asynchronously, so this polls until the status shows both index 3 and a
    // play state of 1.
    EXPECT_TRUE(WaitUntil(
        [&] {
            run = Ctl({"status", "--json"});
            return run.out.find("\"playlistIndex\":3,") != std::string::npos &&
                   run.out.find("\"playState\":1,") != std::string::npos;
        },
        15s))
        << run.out << run.err;
    // Index 3 is the fourth generated file, titled Vier.
    EXPECT_NE(run.out.find("\"title\":\"Vier\""), std::string::npos) << run.out;

    ASSERT_EQ(Ctl({"volume", "77"}).status, 0);
    // Volume is also applied asynchronously and is polled for in the same way.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Ctl({"status", "--json"}).out.find("\"volume\":77,") != std::string::npos;
        },
        15s));
}

}  // namespace
}  // namespace zorva
