// libmpv behind the engine interface, on its null audio output (silent, in
// real time), with generated WAV and Ogg Vorbis files.

#include "player/MpvEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "player/Player.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One parameter set for the suite. The name serves as the file extension and the test-name suffix,
// ogg picks the encoder, and sampleRate and channels are what Format() must report once the file
// plays.
struct Sample {
    const char* name;
    bool ogg;
    int sampleRate;
    int channels;
};

// The two files differ in both rate and channel count, so a Format() that kept a default or an
// earlier file's values fails on at least one of them.
const Sample SAMPLES[] = {
    {"wav", false, 22050, 2},
    {"ogg", true, 44100, 1},
};

// Writes a file of `milliseconds` length in the sample's rate and channels, through the Ogg Vorbis
// or the WAV writer. It returns the writer's result so SetUp can stop the test on failure.
bool WriteSample(const std::string& path, const Sample& sample, int milliseconds) {
    const zorva::WavFormat format{milliseconds, sample.sampleRate, sample.channels, 440};
    return sample.ogg ? zorva::WriteOggVorbis(path, {}, format) : zorva::WriteWav(path, format);
}

// Each test gets a fresh engine on libmpv's "null" output, a 3000 ms track in the parameter's
// format, a count of wake calls and every TrackEnd the engine reported, in order.
class MpvEngineTest : public testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        // The wake function only counts, and the tests drive events themselves through Poll. The
        // atomic counter lets the count be read here while the callback may be entered from
        // another thread.
        engine = MpvEngine::Create("null", [this] { ++wakes; });
        ASSERT_TRUE(engine);
        // The handler only records, so tests can check both which ends came and how many.
        engine->SetEndOfTrackHandler([this](TrackEnd end) { ends.push_back(end); });
        // 3000 ms leaves room for the seeks to 737, 1500, 2000 and 2700 ms below.
        ASSERT_TRUE(WriteSample(track, GetParam(), 3000));
    }

    // Lets libmpv's events in until `condition` holds.
    bool Until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
        // Poll runs before each check, so the engine's state and the end handler are updated on
        // this thread before `condition` reads them. It returns false if the timeout passes first.
        return test::WaitUntil(
            [&] {
                engine->Poll();
                return condition();
            },
            timeout);
    }

    // Events keep coming in for `span`; for checks that something stays.
    void For(std::chrono::milliseconds span) {
        // The deadline is fixed before waiting, and the extra 5 s on the timeout keeps WaitUntil
        // from giving up before the span has passed.
        const auto end = Clock::now() + span;
        Until([&] { return Clock::now() >= end; }, span + 5s);
    }

    bool Playing() {
        // Playing means a landing point is known and the position has moved past 0 ms, so audio is
        // flowing rather than the file just being opened.
        return Until([&] { return engine->LandedAt() && engine->Position() > 0ms; });
    }

    // dir is declared before track, so it is built first and track's path can be taken from it.
    // Reordering these members would break that.
    test::TempDir dir;
    const std::string track = dir.File(std::string("track.") + GetParam().name);
    std::atomic<int> wakes{0};
    std::vector<TrackEnd> ends;
    std::unique_ptr<MpvEngine> engine;
};

TEST_P(MpvEngineTest, PlaysInRealTimeAndPauseHoldsThePosition) {
    engine->Load(track, 0ms);
    engine->Play();
    // The state must change on the call itself, before any Poll has let libmpv answer.
    EXPECT_EQ(engine->State(), PlayState::Playing) << "at once, not when libmpv gets to it";
    ASSERT_TRUE(Playing());
    EXPECT_GT(wakes.load(), 0) << "libmpv asks for its events through the wake function";
    // 50 ms of tolerance on the 3000 ms written in SetUp.
    EXPECT_NEAR(static_cast<double>(engine->Length().count()), 3000.0, 50.0);
    const AudioFormat format = engine->Format();
    EXPECT_EQ(format.sampleRateHz, GetParam().sampleRate);
    EXPECT_EQ(format.channels, GetParam().channels);

    const std::chrono::milliseconds before = engine->Position();
    const auto start = Clock::now();
    For(800ms);
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const std::chrono::milliseconds advanced = engine->Position() - before;
    // Over a measured wall time w the position must advance by more than w/2 and less than w + 200
    // ms. For example, w = 810 ms allows 406 to 1009 ms, which catches a frozen position and one
    // that runs ahead.
    EXPECT_GT(advanced, wall / 2) << "the position follows the clock";
    EXPECT_LT(advanced, wall + 200ms);

    engine->Pause();
    EXPECT_EQ(engine->State(), PlayState::Paused);
    For(200ms);  // libmpv's last report before the pause has come in
    const std::chrono::milliseconds paused = engine->Position();
    For(600ms);
    // After the pause, the position may drift by at most 20 ms over 600 ms of events.
    EXPECT_NEAR(static_cast<double>(engine->Position().count()),
                static_cast<double>(paused.count()), 20.0);
    EXPECT_TRUE(ends.empty());

    engine->Play();
    // Resuming must carry the position 200 ms past the paused point within the default 10 s.
    EXPECT_TRUE(Until([&] { return engine->Position() > paused + 200ms; }));
}

TEST_P(MpvEngineTest, SeeksLandWhereAskedWhilePlayingAndPaused) {
    engine->Load(track, 0ms);
    engine->Play();
    ASSERT_TRUE(Playing());
    // Seek returns true while a file is loaded. LandedAt has no value until playback from the new
    // point starts, hence the wait.
    ASSERT_TRUE(engine->Seek(2000ms));
    ASSERT_TRUE(Until([&] { return engine->LandedAt().has_value(); }));
    EXPECT_NEAR(static_cast<double>(engine->LandedAt()->count()), 2000.0, 100.0);

    engine->Pause();
    ASSERT_TRUE(engine->Seek(737ms));
    // While paused, the requested position shows at once and exactly, before libmpv has reported
    // anything.
    EXPECT_EQ(engine->Position(), 737ms);
    EXPECT_EQ(engine->State(), PlayState::Paused);
    For(300ms);
    EXPECT_FALSE(engine->LandedAt()) << "paused, nothing has played from there yet";
    engine->Play();
    ASSERT_TRUE(Until([&] { return engine->LandedAt().has_value(); }));
    EXPECT_NEAR(static_cast<double>(engine->LandedAt()->count()), 737.0, 100.0);

    engine->Stop();
    // After Stop, a seek is refused and the position reads 0 ms.
    EXPECT_FALSE(engine->Seek(1000ms)) << "nothing to seek in when stopped";
    EXPECT_EQ(engine->Position(), 0ms);
}

TEST_P(MpvEngineTest, ASeekBeforeTheFileIsOpenIsKeptForIt) {
    // How a restored session resumes: load, play, pause and seek at once.
    engine->Load(track, 0ms);
    engine->Play();
    engine->Pause();
    // The seek comes before libmpv has opened the file, and the engine must hold it until the file
    // is open.
    ASSERT_TRUE(engine->Seek(1500ms));
    EXPECT_EQ(engine->State(), PlayState::Paused);
    For(300ms);
    // The held position is reported unchanged through 300 ms of events.
    EXPECT_EQ(engine->Position(), 1500ms);
    engine->Play();
    ASSERT_TRUE(Until([&] { return engine->LandedAt().has_value(); }));
    EXPECT_NEAR(static_cast<double>(engine->LandedAt()->count()), 1500.0, 100.0);
}

TEST_P(MpvEngineTest, TheEndOfATrackIsReportedOnceAndStops) {
    engine->Load(track, 0ms);
    engine->Play();
    ASSERT_TRUE(Playing());
    // 2700 ms into a 3000 ms track leaves about 300 ms to hear. The end may not arrive sooner than
    // 290 ms after the seek, which allows 10 ms of slack.
    const auto seeked = Clock::now();
    engine->Seek(2700ms);
    ASSERT_TRUE(Until([&] { return !ends.empty(); }));
    // libmpv ends the file when it has decoded it, a few hundred ms early.
    EXPECT_GE(Clock::now() - seeked, 290ms) << "ended before its last part was heard";
    EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::Finished});
    EXPECT_EQ(engine->State(), PlayState::Stopped);
    EXPECT_EQ(engine->Position(), 0ms);
    // Further events must not report the end again.
    For(200ms);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_P(MpvEngineTest, ReplacingOrStoppingATrackIsNoEnd) {
    const std::string other = dir.File("other.wav");
    ASSERT_TRUE(zorva::WriteWav(other, {3000, 8000, 1, 330}));
    engine->Load(track, 0ms);
    engine->Play();
    ASSERT_TRUE(Playing());
    // Loading over a playing track and then stopping must not reach the end handler at all.
    engine->Load(other, 0ms);
    engine->Play();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(engine->Format().sampleRateHz, 8000) << "the new file's, not the old one's";
    engine->Stop();
    For(300ms);
    EXPECT_TRUE(ends.empty());
}

// The name generator gives each test a "wav" or "ogg" suffix.
INSTANTIATE_TEST_SUITE_P(Files, MpvEngineTest, testing::ValuesIn(SAMPLES),
                         [](const auto& param) { return std::string(param.param.name); });

// Three kinds of failure: text under an audio extension, a truncated Ogg file and a path that does
// not exist. Each must give exactly one Failed and leave the engine Stopped.
TEST(MpvEngineFailures, AFileThatCannotBeDecodedEndsAsFailed) {
    test::TempDir dir;
    test::WriteFile(dir.File("text.mp3"), "this is no audio at all");
    ASSERT_TRUE(zorva::WriteOggVorbis(dir.File("full.ogg"), {}, {2000, 22050, 1, 440}));
    // The first bytes of a real Ogg Vorbis file and nothing after.
    const std::string full = test::ReadFile(dir.File("full.ogg"));
    test::WriteFile(dir.File("cut.ogg"), full.substr(0, 60));

    for (const char* name : {"text.mp3", "cut.ogg", "missing.wav"}) {
        std::vector<TrackEnd> ends;
        // A fresh engine and list for each file, so ends from one file never count for the next.
        auto engine = MpvEngine::Create("null", [] {});
        ASSERT_TRUE(engine);
        engine->SetEndOfTrackHandler([&](TrackEnd end) { ends.push_back(end); });
        engine->Load(dir.File(name), 0ms);
        engine->Play();
        ASSERT_TRUE(test::WaitUntil([&] {
            engine->Poll();
            return !ends.empty();
        })) << name;
        EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::Failed}) << name;
        EXPECT_EQ(engine->State(), PlayState::Stopped) << name;
    }
}

TEST(MpvEngineVolume, EveryVolumeComesBackUnchanged) {
    // The round trip over all 256 values shows that VolumeFromMpv inverts VolumeToMpv even after
    // narrowing to float. The two checks below pin 255 to 100.0 and 0 to 0.0.
    for (int volume = 0; volume <= 255; ++volume) {
        // libmpv keeps its volume as a float.
        EXPECT_EQ(VolumeFromMpv(static_cast<float>(VolumeToMpv(volume))), volume);
    }
    EXPECT_EQ(VolumeToMpv(255), 100.0);
    EXPECT_EQ(VolumeToMpv(0), 0.0);

    auto engine = MpvEngine::Create("null", [] {});
    ASSERT_TRUE(engine);
    // Each value also goes through a real engine. The readback is polled until libmpv reports it,
    // with 5 s per value.
    for (int volume = 0; volume <= 255; ++volume) {
        engine->SetVolume(volume);
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                engine->Poll();
                return engine->Volume() == volume;
            },
            5s))
            << "libmpv reads back " << engine->Volume() << " for " << volume;
    }
}

// The 600 ms WAV ends on its own, the text file fails and is passed over, and playback reaches
// index 2 with the Ogg file's 22050 Hz stereo.
TEST(MpvEngineInPlayer, TrackEndsMoveOnAndBrokenFilesAreSkipped) {
    test::TempDir dir;
    ASSERT_TRUE(zorva::WriteWav(dir.File("a.wav"), {600, 8000, 1, 440}));
    test::WriteFile(dir.File("b.mp3"), "no audio");
    ASSERT_TRUE(zorva::WriteOggVorbis(dir.File("c.ogg"), {}, {3000, 22050, 2, 440}));
    auto engine = MpvEngine::Create("null", [] {});
    ASSERT_TRUE(engine);
    Player player(std::move(engine));
    player.SetPlaylist(MakeEntries({dir.File("a.wav"), dir.File("b.mp3"), dir.File("c.ogg")}));
    player.Play();
    ASSERT_TRUE(test::WaitUntil([&] {
        player.Poll();
        return player.Status().playingIndex == 2;
    }));
    const PlayerStatus status = player.Status();
    EXPECT_EQ(status.state, PlayState::Playing);
    EXPECT_EQ(status.sampleRateHz, 22050);
    EXPECT_EQ(status.channels, 2);
    // The player answers all along.
    EXPECT_EQ(status.count, 3);
}

// With repeat on and every entry failing, the test waits for Stopped and expects no playing index
// (-1).
TEST(MpvEngineInPlayer, AListOfOnlyBrokenFilesStopsEvenWithRepeat) {
    test::TempDir dir;
    test::WriteFile(dir.File("a.mp3"), "no audio");
    test::WriteFile(dir.File("b.ogg"), "no audio either");
    auto engine = MpvEngine::Create("null", [] {});
    ASSERT_TRUE(engine);
    Player player(std::move(engine));
    player.SetPlaylist(MakeEntries({dir.File("a.mp3"), dir.File("b.ogg")}));
    player.SetRepeat(true);
    player.Play();
    ASSERT_TRUE(test::WaitUntil([&] {
        player.Poll();
        return player.Status().state == PlayState::Stopped;
    }));
    EXPECT_EQ(player.Status().playingIndex, -1);
}

}  // namespace
}  // namespace zorva
