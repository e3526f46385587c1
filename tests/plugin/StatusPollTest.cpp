#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePlayerWindow.h"
#include "plugin/StatusPoll.h"

namespace zorva {
namespace {

using test::FakePlayerWindow;
using test::Ipc;
using test::WindowCall;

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

class StatusPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.AnswerIpc(IPC_IS_PLAYING_VIDEO, 2);
        window.OnIpc(IPC_GETINFO, [](std::uintptr_t which) {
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
            return static_cast<std::intptr_t>(value) == VOLUME_QUERY ? 180 : 0;
        });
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
    ASSERT_EQ(calls.size(), order.size() + 2);
    EXPECT_EQ(std::vector<WindowCall>(calls.begin(), calls.begin() + 13), order);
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
    window.AnswerIpc(IPC_GETLISTPOS, 9);  // no text for index 9
    EXPECT_EQ(poll.Read(PlayerLink(window.Handle())).fileName, "");
}

TEST_F(StatusPollTest, MetadataThatFillsTheWholeBufferIsCutInsideIt) {
    window.SetMetadata("TITLE", std::string(METADATA_BUFFER_SIZE + 50, 't'));
    EXPECT_EQ(poll.Read(PlayerLink(window.Handle())).title,
              std::string(METADATA_BUFFER_SIZE - 1, 't'));
}

TEST(StatusPollWithoutWindow, EveryQueryAnswersZero) {
    StatusPoll poll;
    EXPECT_EQ(poll.Read(PlayerLink(nullptr)), StatusRecord{});
}

}  // namespace
}  // namespace zorva
