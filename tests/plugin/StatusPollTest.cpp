/*
 * These tests cover the status side of the plug-in. IsStatusDue measures the time since the last
 * send on a wrapping 32-bit tick count, ShowsChange decides whether a new StatusRecord differs in
 * anything but the running position, and PositionJumped tells a seek from the clock simply running
 * on. StatusPoll::Read queries a FakePlayerWindow through a PlayerLink in a fixed order and keeps
 * the last title and artist it read successfully. PlayerChanges waits either for changes the host
 * tells it about or, with a host of the old interface, for a fixed beat.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakePlayerWindow.h"
#include "plugin/PlayerChanges.h"
#include "plugin/StatusPoll.h"
#include "tests/support/SampleStatus.h"

namespace zorva {
namespace {

using test::FakePlayerWindow;
using test::Ipc;
using test::WindowCall;

// Each row is the unsigned difference now − last modulo 2^32, and the status is due only when that
// difference is above 9000. For example, 4000 − 0xFFFFF000 = 4096 + 4000 = 8096 ms, which is not
// due. 5000 gives 9096, which is due. Exactly 9000 is not due.
TEST(IsStatusDue, MoreThan9000MsSinceTheLastSendAcrossTheWrap) {
    struct Row {
        std::uint32_t now;
        std::uint32_t last;
        bool due;
    };
    const Row rows[] = {
        {9000, 0, false},  // the first 9 s of the tick count: even "due now" waits
        {9001, 0, true},
        {100000, 91000, false},
        {100000, 90999, true},
        {4000, 0xFFFFF000u, false},  // 8096 ms across the wrap
        {5000, 0xFFFFF000u, true},   // 9096 ms across the wrap
        {0, 0, false},
        {12, 12, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsStatusDue(row.now, row.last), row.due) << row.now << " - " << row.last;
}

// Each row edits one field of the sample record, and every single edit must count as a change.
TEST(ShowsChange, AnyFieldButTheRunningPosition) {
    const StatusRecord sent = test::SampleStatusRecord();
    using Edit = void (*)(StatusRecord&);
    const std::pair<const char*, Edit> rows[] = {
        {"video state", [](StatusRecord& r) { r.videoState = 1; }},
        {"sample rate", [](StatusRecord& r) { r.sampleRate = 48; }},
        {"bitrate", [](StatusRecord& r) { r.bitrate = 320; }},
        {"channels", [](StatusRecord& r) { r.channels = 1; }},
        {"track length", [](StatusRecord& r) { r.trackLength = 246; }},
        {"list length", [](StatusRecord& r) { r.playlistLength = 13; }},
        {"entry", [](StatusRecord& r) { r.playlistIndex = 5; }},
        {"play state", [](StatusRecord& r) { r.playState = PLAYSTATE_PAUSED; }},
        {"shuffle", [](StatusRecord& r) { r.shuffle = 0; }},
        {"repeat", [](StatusRecord& r) { r.repeat = 1; }},
        {"volume", [](StatusRecord& r) { r.volume = 179; }},
        {"title", [](StatusRecord& r) { r.title += " "; }},
        {"artist", [](StatusRecord& r) { r.artist = "energy 52"; }},
        // Two entries with the same title and tags differ by their file.
        {"file name", [](StatusRecord& r) { r.fileName = "C:\\Musik\\caf\xe9 2.mp3"; }},
    };
    for (const auto& [field, edit] : rows) {
        StatusRecord now = sent;
        edit(now);
        EXPECT_TRUE(ShowsChange(sent, now)) << field;
    }
    // Only the position differs here, so no change is shown.
    StatusRecord later = sent;
    later.position = 19;
    EXPECT_FALSE(ShowsChange(sent, later)) << "the running position alone";
    EXPECT_FALSE(ShowsChange(sent, sent));
}

// When playing, the expected position is 60 s plus the elapsed time. "Read late" lands 0.9 s ahead
// of 69.5 s and is no jump, while 61.7 s against an expected 60.5 s is 1.2 s ahead and is a jump,
// so the tolerance lies between these. When paused, the expected position stays at 60 s. A new
// index or a stop is never a jump.
TEST(PositionJumped, ASeekButNotTheClockRunningOn) {
    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    using std::chrono::milliseconds;
    struct Row {
        const char* what;
        std::int32_t state;
        std::int32_t index;
        milliseconds position;
        milliseconds elapsed;
        bool jumped;
    };
    // From 60.000 s of entry 4, in the same state unless said.
    const Row rows[] = {
        {"playing on", PLAYSTATE_PLAYING, 4, milliseconds{69'500}, milliseconds{9'500}, false},
        {"playing on, read late", PLAYSTATE_PLAYING, 4, milliseconds{70'400}, milliseconds{9'500},
         false},
        {"seek ahead", PLAYSTATE_PLAYING, 4, milliseconds{120'000}, milliseconds{20}, true},
        {"seek back", PLAYSTATE_PLAYING, 4, milliseconds{58'000}, milliseconds{500}, true},
        {"seek 1.2 s ahead", PLAYSTATE_PLAYING, 4, milliseconds{61'700}, milliseconds{500}, true},
        {"paused, still", PLAYSTATE_PAUSED, 4, milliseconds{60'000}, milliseconds{9'500}, false},
        {"paused, seek", PLAYSTATE_PAUSED, 4, milliseconds{90'000}, milliseconds{20}, true},
        {"another entry", PLAYSTATE_PLAYING, 5, milliseconds{0}, milliseconds{20}, false},
        {"stopped", PLAYSTATE_STOPPED, 4, milliseconds{0}, milliseconds{20}, false},
    };
    for (const Row& row : rows) {
        // For the "stopped" row the earlier state is set to playing, so the row checks the move
        // into stopped.
        const PolledPosition before{row.state == PLAYSTATE_STOPPED ? PLAYSTATE_PLAYING : row.state,
                                    4, milliseconds{60'000}, t0};
        const PolledPosition now{row.state, row.index, row.position, t0 + row.elapsed};
        EXPECT_EQ(PositionJumped(before, now), row.jumped) << row.what;
    }
}

class StatusPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.AnswerIpc(IPC_IS_PLAYING_VIDEO, 2);
        window.OnIpc(IPC_GETINFO, [](std::uintptr_t which) {
            // Argument 0 answers 44, 1 answers 192 and anything else answers 2, matching
            // sampleRate, bitrate and channels in the expected record.
            return std::intptr_t{which == 0 ? 44 : which == 1 ? 192 : 2};
        });
        window.OnIpc(IPC_GETOUTPUTTIME,
                     [this](std::uintptr_t which) { return which == 1 ? 245 : positionMs; });
        window.AnswerIpc(IPC_GETLISTLENGTH, 12);
        window.AnswerIpc(IPC_GETLISTPOS, 4);
        window.AnswerIpc(IPC_ISPLAYING, 3);
        window.AnswerIpc(IPC_GET_SHUFFLE, 1);
        window.AnswerIpc(IPC_GET_REPEAT, 0);
        window.OnIpc(IPC_SETVOLUME, [](std::uintptr_t value) {
            // Only the query value gets 180 back; any other argument is a set and gets 0.
            return static_cast<std::intptr_t>(value) == VOLUME_QUERY ? 180 : 0;
        });
        // Only index 4 has a file name, so other indexes give no text.
        window.SetText(IPC_GETPLAYLISTFILE, 4, "/music/04 Song.mp3");
    }

    FakePlayerWindow window;
    std::intptr_t positionMs = 59999;
    StatusPoll poll;
};

TEST_F(StatusPollTest, AsksInOrderWithTheFileNameBeforeShuffleRepeatAndVolume) {
    window.SetMetadata("TITLE", "Song");
    window.SetMetadata("ARTIST", "Band");
    poll.Read(PlayerLink(window.Handle()));

    const auto volumeQuery = static_cast<std::uintptr_t>(std::intptr_t{VOLUME_QUERY});
    const std::vector<WindowCall> order{Ipc(501),
                                        Ipc(126, 0),
                                        Ipc(126, 1),
                                        Ipc(126, 2),
                                        Ipc(105, 1),
                                        Ipc(105, 0),
                                        Ipc(124),
                                        Ipc(125),
                                        Ipc(104),
                                        Ipc(211, 4),
                                        Ipc(250),
                                        Ipc(251),
                                        Ipc(122, volumeQuery)};
    const auto calls = window.Calls();
    // The 13 IPC calls listed above come first, followed by exactly two metadata calls.
    ASSERT_EQ(calls.size(), order.size() + 2);
    EXPECT_EQ(std::vector<WindowCall>(calls.begin(), calls.begin() + 13), order);
    // The two metadata calls come after the volume query and ask for the title and then the artist
    // of the file name read earlier.
    EXPECT_EQ(calls[13].lParam, IPC_GET_EXTENDED_FILE_INFO);
    EXPECT_EQ(calls[14].lParam, IPC_GET_EXTENDED_FILE_INFO);
    using Request = std::pair<std::string, std::string>;
    EXPECT_EQ(window.MetadataRequests(), (std::vector<Request>{{"/music/04 Song.mp3", "TITLE"},
                                                               {"/music/04 Song.mp3", "ARTIST"}}));
}

TEST_F(StatusPollTest, FillsEveryFieldFromItsQuery) {
    window.SetMetadata("TITLE", "Song");
    window.SetMetadata("ARTIST", "Band");
    const StatusRecord record = poll.Read(PlayerLink(window.Handle()));

    StatusRecord expected;
    expected.videoState = 2;
    expected.sampleRate = 44;
    expected.bitrate = 192;
    expected.channels = 2;
    expected.trackLength = 245;
    expected.position = 59;  // 59999 ms
    expected.playlistLength = 12;
    expected.playlistIndex = 4;
    expected.playState = 3;
    expected.shuffle = 1;
    expected.repeat = 0;
    expected.volume = 180;
    expected.title = "Song";
    expected.artist = "Band";
    expected.fileName = "/music/04 Song.mp3";
    EXPECT_EQ(record, expected);
}

TEST_F(StatusPollTest, PositionIsTruncatedTowardZero) {
    // Division truncates toward zero, so −1 ms gives 0 and −1500 ms gives −1, not −2.
    const std::pair<std::intptr_t, std::int32_t> rows[] = {{0, 0},      {999, 0}, {1000, 1},
                                                           {59999, 59}, {-1, 0},  {-1500, -1}};
    for (const auto& [ms, seconds] : rows) {
        positionMs = ms;
        EXPECT_EQ(poll.Read(PlayerLink(window.Handle())).position, seconds) << ms;
    }
}

TEST_F(StatusPollTest, TitleAndArtistKeepTheirLastSuccessfulValues) {
    const PlayerLink player(window.Handle());
    StatusRecord record = poll.Read(player);
    // Before any successful read, the title and artist are empty.
    EXPECT_EQ(record.title, "");  // nothing read yet
    EXPECT_EQ(record.artist, "");

    window.SetMetadata("TITLE", "First");
    window.SetMetadata("ARTIST", "Artist One");
    record = poll.Read(player);
    EXPECT_EQ(record.title, "First");

    // The next entry's metadata cannot be read: its file name comes with the
    // previous entry's title and artist.
    window.ClearMetadata();
    window.AnswerIpc(IPC_GETLISTPOS, 5);
    window.SetText(IPC_GETPLAYLISTFILE, 5, "/music/05 Other.mp3");
    record = poll.Read(player);
    EXPECT_EQ(record.fileName, "/music/05 Other.mp3");
    EXPECT_EQ(record.title, "First");
    EXPECT_EQ(record.artist, "Artist One");

    // A successful empty value replaces the old one.
    window.SetMetadata("TITLE", "");
    record = poll.Read(player);
    EXPECT_EQ(record.title, "");
    EXPECT_EQ(record.artist, "Artist One");
}

TEST_F(StatusPollTest, NoFileNameForTheIndexGivesAnEmptyText) {
    // The fixture gives text only for index 4, so this read finds no file name.
    window.AnswerIpc(IPC_GETLISTPOS, 9);  // no text for index 9
    EXPECT_EQ(poll.Read(PlayerLink(window.Handle())).fileName, "");
}

TEST_F(StatusPollTest, MetadataThatFillsTheWholeBufferIsCutInsideIt) {
    // The value is longer than the buffer. The result keeps METADATA_BUFFER_SIZE − 1 characters,
    // leaving the last slot of the buffer for the terminator.
    window.SetMetadata("TITLE", std::string(METADATA_BUFFER_SIZE + 50, 't'));
    EXPECT_EQ(poll.Read(PlayerLink(window.Handle())).title,
              std::string(METADATA_BUFFER_SIZE - 1, 't'));
}

TEST(StatusPollWithoutWindow, EveryQueryAnswersZero) {
    StatusPoll poll;
    // With a null window every query answers 0, so the record equals a default StatusRecord.
    EXPECT_EQ(poll.Read(PlayerLink(nullptr)), StatusRecord{});
}

// PlayerChanges against a host that tells and against one of the old
// interface.
TEST(PlayerChanges, AHostThatTellsWakesTheWaiterAndNothingElseDoes) {
    FakePlayerWindow window;
    window.TellChanges();
    {
        // The beat is 50 ms, but with a host that tells changes the beat must not end a wait.
        PlayerChanges changes(std::chrono::milliseconds(50));
        EXPECT_FALSE(changes.Watch(nullptr)) << "no window yet: not asked";
        ASSERT_TRUE(changes.Watch(window.Handle()));
        // A second Watch reports true without registering again: the host still counts one watch,
        // and no watch request with argument 0 went out.
        EXPECT_TRUE(changes.Watch(window.Handle())) << "asked once";
        EXPECT_EQ(window.CountOf(Ipc(IPC_ZORVA_WATCH_CHANGES, 0)), 0u);
        EXPECT_EQ(window.Watches(), 1u);

        // No poll beat with a host that tells: the wait runs out.
        EXPECT_FALSE(changes.Wait(std::chrono::milliseconds(300)));
        // A change told before the wait is kept for it.
        window.TellChange();
        // The change was told before this wait began, and the wait still picks it up.
        EXPECT_TRUE(changes.Wait(std::chrono::seconds(10)));
        // The change is told from another thread while the wait is blocked.
        std::thread host([&] { window.TellChange(); });
        EXPECT_TRUE(changes.Wait(std::chrono::seconds(10)));
        host.join();
        // Notify wakes a waiter in the same way a told change does.
        changes.Notify();
        EXPECT_TRUE(changes.Wait(std::chrono::seconds(10)));

        // Stop from another thread ends an hour-long wait with false. After that, even a told
        // change cannot wake a waiter.
        std::thread stopper([&] { changes.Stop(); });
        EXPECT_FALSE(changes.Wait(std::chrono::hours(1)));
        stopper.join();
        window.TellChange();
        EXPECT_FALSE(changes.Wait(std::chrono::hours(1))) << "stopped for good";
    }
    // Destroying the PlayerChanges removes its watch from the host.
    EXPECT_EQ(window.Watches(), 0u) << "the end unwatches";
}

TEST(PlayerChanges, AHostOfTheOldInterfaceIsPolledAtEveryBeat) {
    FakePlayerWindow window;  // answers the watch 0
    // The window answers the watch request with 0, so Watch fails, Told stays false and the 100 ms
    // beat takes over.
    PlayerChanges changes(std::chrono::milliseconds(100));
    EXPECT_FALSE(changes.Watch(window.Handle()));
    EXPECT_FALSE(changes.Told());
    // Every wait, however long, ends at the next beat.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(changes.Wait(std::chrono::hours(1)));
    // A shorter time-out still comes first.
    EXPECT_FALSE(changes.Wait(std::chrono::milliseconds(1)));
    // Notify still wakes the waiter when the host does not tell changes.
    changes.Notify();
    EXPECT_TRUE(changes.Wait(std::chrono::hours(1)));
    changes.Stop();
    EXPECT_FALSE(changes.Wait(std::chrono::hours(1)));
    // The watch never succeeded, so nothing is unwatched.
    EXPECT_EQ(window.CountOf(Ipc(IPC_ZORVA_UNWATCH_CHANGES, 0)), 0u);
}

}  // namespace
}  // namespace zorva
