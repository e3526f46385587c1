/*
 * Drives SendPlaylist against a fake player window and a sink that records each send, checking the
 * packets it produces: a begin packet, one entry per playlist index, then an end packet. The
 * fixture scripts the list length and the titles through the window, and counts title queries in
 * the window's call log to show where SendPlaylist stops asking. The sink splits each send back
 * into packets at their length headers, so tests compare whole packets however they were gathered
 * into sends. Other checks cover the sizes of the sends and the busy flag seen during each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakePlayerWindow.h"
#include "plugin/SendPlaylist.h"

namespace zorva {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::FakePlayerWindow;

// Records every send, the packets the sends carried, and whether the busy
// flag was up during each send; fails the send with the given number
// (1-based) and every one after it.
struct RecordingSink final : PacketSink {
    explicit RecordingSink(const std::atomic<bool>& busyFlag, int failFrom = 0)
        : busy(busyFlag), failFromSend(failFrom) {}
    bool SendPacket(std::span<const std::uint8_t> bytes) override {
        sends.emplace_back(bytes.begin(), bytes.end());
        busyDuringSend.push_back(busy.load());
        // Split at the headers, as the client reads them.
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t size = bytes.size() - at;  // a cut packet is kept as it came
            // Each header is four bytes with a little-endian length in bytes 2 and 3, so a header
            // announcing 8 makes a 12-byte packet; with fewer than four bytes left, or fewer than
            // announced, the rest is kept as one packet.
            if (size >= 4)
                size = std::min(size, 4 + std::size_t(bytes[at + 2] | (bytes[at + 3] << 8)));
            packets.emplace_back(bytes.begin() + at, bytes.begin() + at + size);
            at += size;
        }
        // With failFromSend 5, sends one to four return true and the fifth and later return false;
        // 0 makes every send succeed.
        return failFromSend == 0 || static_cast<int>(sends.size()) < failFromSend;
    }
    const std::atomic<bool>& busy;
    int failFromSend;
    std::vector<Bytes> sends;
    std::vector<Bytes> packets;
    std::vector<bool> busyDuringSend;
};

// Builds an entry packet the way the sink splits it: two code bytes, the title length low byte
// then high byte, then the title bytes with no terminating zero.
Bytes Entry(const std::string& title) {
    Bytes bytes{0xF2, 0x60, static_cast<std::uint8_t>(title.size() & 0xFF),
                static_cast<std::uint8_t>(title.size() >> 8)};
    for (const char c : title)
        bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

const Bytes BEGIN{0xF1, 0x60, 0x00, 0x00};
const Bytes END{0xF6, 0x60, 0x00, 0x00};

class SendPlaylistTest : public ::testing::Test {
protected:
    void SetTitles(const std::vector<std::string>& titles) {
        window.AnswerIpc(IPC_GETLISTLENGTH, static_cast<std::intptr_t>(titles.size()));
        for (std::size_t i = 0; i < titles.size(); ++i)
            window.SetText(IPC_GETPLAYLISTTITLE, static_cast<std::intptr_t>(i), titles[i]);
    }
    // Counts title requests in the window's call log, so a test can tell how many entries
    // SendPlaylist asked for before it stopped.
    std::size_t TitleQueries() const {
        std::size_t count = 0;
        for (const auto& call : window.Calls())
            count += call.lParam == IPC_GETPLAYLISTTITLE;
        return count;
    }

    FakePlayerWindow window;
    std::atomic<bool> busy{false};
};

TEST_F(SendPlaylistTest, EmptyOrNegativeCountSendsOnlyBeginAndEnd) {
    // The title-query check after the loop covers both runs, so neither zero nor a negative length
    // may ask for a single title.
    for (const std::intptr_t count : {0, -3}) {
        window.AnswerIpc(IPC_GETLISTLENGTH, count);
        RecordingSink sink(busy);
        SendPlaylist(PlayerLink(window.Handle()), sink, busy);
        EXPECT_EQ(sink.packets, (std::vector<Bytes>{BEGIN, END})) << count;
    }
    EXPECT_EQ(TitleQueries(), 0u);
}

TEST_F(SendPlaylistTest, EntriesGoOutInOrderWithoutZerosWhileBusyIsSet) {
    SetTitles({"Erstes Lied", "", "Dritte \xE4nderung"});  // windows-1252 bytes as they are
    RecordingSink sink(busy);
    SendPlaylist(PlayerLink(window.Handle()), sink, busy);

    EXPECT_EQ(sink.packets, (std::vector<Bytes>{BEGIN, Entry("Erstes Lied"), Entry(""),
                                                Entry("Dritte \xE4nderung"), END}));
    // Every send, the end included, happens with busy raised, and busy is lowered again once
    // SendPlaylist returns.
    EXPECT_EQ(sink.busyDuringSend, std::vector<bool>(sink.sends.size(), true));
    EXPECT_FALSE(busy);
}

TEST_F(SendPlaylistTest, TitlesAreCutAt2040Bytes) {
    const std::string exact(2040, 'a');
    const std::string longer = std::string(2040, 'b') + "c";
    SetTitles({exact, longer, std::string(3000, 'd')});
    RecordingSink sink(busy);
    SendPlaylist(PlayerLink(window.Handle()), sink, busy);

    ASSERT_EQ(sink.packets.size(), 5u);
    EXPECT_EQ(sink.packets[1], Entry(exact));
    EXPECT_EQ(sink.packets[2], Entry(std::string(2040, 'b')));
    // 2040 is 0x07F8, so the length bytes read F8 07 and the whole packet is 4 + 2040 = 2044
    // bytes.
    EXPECT_EQ((Bytes(sink.packets[3].begin(), sink.packets[3].begin() + 4)),
              (Bytes{0xF2, 0x60, 0xF8, 0x07}));
    EXPECT_EQ(sink.packets[3].size(), 2044u);
}

TEST_F(SendPlaylistTest, AnIndexWithoutTitleKeepsItsPlaceAsAnEmptyEntry) {
    window.AnswerIpc(IPC_GETLISTLENGTH, 3);
    window.SetText(IPC_GETPLAYLISTTITLE, 0, "eins");
    window.SetText(IPC_GETPLAYLISTTITLE, 2, "drei");  // index 1 vanished meanwhile
    RecordingSink sink(busy);
    SendPlaylist(PlayerLink(window.Handle()), sink, busy);
    EXPECT_EQ(sink.packets,
              (std::vector<Bytes>{BEGIN, Entry("eins"), Entry(""), Entry("drei"), END}));
}

TEST_F(SendPlaylistTest, AFailedEntryEndsTheEntriesButTheEndIsStillSent) {
    SetTitles({"a", "b", "c", "d", "e", "f"});
    RecordingSink sink(busy, 5);  // begin and three entries go out, the fourth fails
    SendPlaylist(PlayerLink(window.Handle()), sink, busy, 1);  // one packet per send

    // Begin, a, b, c, the failed d and then the end make six sends of one packet each.
    ASSERT_EQ(sink.packets.size(), 6u);
    EXPECT_EQ(sink.packets[4], Entry("d"));  // tried once
    EXPECT_EQ(sink.packets[5], END);
    EXPECT_EQ(TitleQueries(), 4u);  // no fifth title asked for
    EXPECT_FALSE(busy);
}

TEST_F(SendPlaylistTest, PacketsAreGatheredIntoFewSendsOfWholePackets) {
    std::vector<std::string> titles;
    for (int i = 0; i < 5000; ++i)
        titles.push_back("Interpret " + std::to_string(i) + " - Titel");
    SetTitles(titles);
    RecordingSink sink(busy);
    constexpr std::size_t block = 4096;
    SendPlaylist(PlayerLink(window.Handle()), sink, busy, block);

    std::vector<Bytes> expected{BEGIN};
    for (const auto& title : titles)
        expected.push_back(Entry(title));
    expected.push_back(END);
    EXPECT_EQ(sink.packets, expected);  // the sink splits sends only at packet starts
    ASSERT_GT(sink.sends.size(), 10u);
    // Only the last send may be short; every other one stops once it reaches the block, so it
    // overshoots by less than the largest packet, 4 + 2040 bytes.
    for (std::size_t i = 0; i + 1 < sink.sends.size(); ++i) {
        EXPECT_GE(sink.sends[i].size(), block) << i;
        EXPECT_LT(sink.sends[i].size(), block + 2044) << i;
    }
}

TEST_F(SendPlaylistTest, AFailedGatheredSendEndsTheEntriesAndTheEndGoesAlone) {
    SetTitles({"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"});
    // Sends of at least 16 bytes: begin with two entries, then two entries
    // (which fails), then the end packet by itself.
    RecordingSink sink(busy, 2);
    SendPlaylist(PlayerLink(window.Handle()), sink, busy, 16);

    // Begin (4) plus two 8-byte entries reaches 20, cccc and dddd together reach exactly 16, and
    // the end then goes out as the third send.
    ASSERT_EQ(sink.sends.size(), 3u);
    EXPECT_EQ(sink.packets, (std::vector<Bytes>{BEGIN, Entry("aaaa"), Entry("bbbb"), Entry("cccc"),
                                                Entry("dddd"), END}));
    EXPECT_EQ(sink.sends[2], END);
    EXPECT_EQ(TitleQueries(), 4u);
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace zorva
