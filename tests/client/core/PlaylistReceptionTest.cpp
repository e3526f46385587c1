/*
 * Tests how the client turns a playlist stream from the plug-in into the entry list offered to the
 * observer, and what it sends back. Each test uses the ConnectionTest fixture: the FakeServer
 * writes a begin packet and then the stream. RecordingObserver keeps every list it is offered and
 * answers with the choice set beforehand. After each stream a status record is sent; the client
 * taking it shows that the receive loop read exactly the stream's bytes and is still in step.
 */
#include "client/core/PlaylistReception.h"

#include <gtest/gtest.h>

#include "tests/client/core/ConnectionFixture.h"

namespace zorva::test {
namespace {

using PlaylistReceptionTest = ConnectionTest;

// One table row: a trace name, the bytes after the begin packet, and the entry list the observer
// must receive.
struct StreamCase {
    const char* name;
    Bytes stream;  // everything after the begin packet
    std::vector<std::u16string> entries;
};

// Builds the wide form of the long entries, which could not be written out as literals.
std::u16string Repeated(char16_t c, std::size_t n) {
    return std::u16string(n, c);
}

TEST_F(PlaylistReceptionTest, StreamsBecomeEntryListsAndTheLoopStaysInStep) {
    // Each row checks a rule of the stream: empty entries keep their place, 3000 bytes shrink to
    // 2047 characters but are all consumed, and text ends at its first zero. 0x80 becomes U+20AC,
    // not U+0080. Any unknown code ends the list and its 3 payload bytes are skipped.
    const StreamCase cases[] = {
        {"empty", Header(PKT_PLAYLIST_END, 0), {}},
        {"empty entry keeps its place",
         Concat({Entry("Eins"), Entry(""), Entry("Drei"), Header(PKT_PLAYLIST_END, 0)}),
         {u"Eins", u"", u"Drei"}},
        {"longest entry the plug-in sends",
         Concat({Entry(std::string(2040, 'x')), Header(PKT_PLAYLIST_END, 0)}),
         {Repeated(u'x', 2040)}},
        {"oversized entry is cut but consumed whole",
         Concat({Entry(std::string(3000, 'y')), Entry("danach"), Header(PKT_PLAYLIST_END, 0)}),
         {Repeated(u'y', 2047), u"danach"}},
        {"text ends at its first zero",
         Concat({Entry(std::string("ab\0cd", 5)), Header(PKT_PLAYLIST_END, 0)}),
         {u"ab"}},
        {"windows-1252 is widened",
         Concat({Entry("M\xfcller \x80"), Header(PKT_PLAYLIST_END, 0)}),
         {u"M\u00fcller \u20ac"}},
        {"another code ends the list and its payload is skipped",
         Concat({Entry("A"), Header(0x1234, 3), Bytes{1, 2, 3}}),
         {u"A"}},
    };
    ConnectToServer();
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting from the current total lets every case run on one connection and still check
        // that exactly one new list appeared.
        const std::size_t before = observer.Playlists().size();
        server.Write(Concat({Header(PKT_PLAYLIST_BEGIN, 0), c.stream}));
        // A status record right after the stream is read as one.
        SendStatusAndWait(SampleStatusRecord());
        const auto playlists = observer.Playlists();
        // If a stream were split into two lists or not finished, back() would name the wrong list,
        // so the count is checked first and stops the test.
        ASSERT_EQ(playlists.size(), before + 1);
        EXPECT_EQ(playlists.back(), c.entries);
    }
    // No case may make the client show a message.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PlaylistReceptionTest, ChosenEntryIsSentAsPlayEntry) {
    ConnectToServer();
    // The choice is set before the stream is written, because PickPlaylistEntry is answered on the
    // client's worker as soon as the end packet arrives.
    observer.ChooseEntry(2);
    server.Write(Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("a"), Entry("b"), Entry("c"),
                         Header(PKT_PLAYLIST_END, 0)}));
    // For index 2 the client sends these six bytes. In the expected packet at the end of the test
    // only the third byte differs, and it follows the chosen index (2 there, 0 here).
    EXPECT_EQ(server.Read(6), (Bytes{0xFF, 0x60, 0x02, 0x00, 0x00, 0x00}));

    // Cancelled: nothing goes out; the next bytes are the next choice's.
    observer.ChooseEntry(std::nullopt);
    server.Write(Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("a"), Header(PKT_PLAYLIST_END, 0)}));
    // Waiting for the second list makes sure the cancelled pick has been answered before the next
    // choice is set. Otherwise that pick could take the 0 meant for the third stream.
    ASSERT_TRUE(WaitUntil([&] { return observer.Playlists().size() == 2; }));
    observer.ChooseEntry(0);
    server.Write(Concat({Header(PKT_PLAYLIST_BEGIN, 0), Entry("a"), Header(PKT_PLAYLIST_END, 0)}));
    // The first bytes read after the cancel must be the third pick's, which shows the cancel sent
    // nothing.
    EXPECT_EQ(server.Read(6), (Bytes{0xFF, 0x60, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(PlaylistReceptionTest, BrokenStreamShowsWhatArrived) {
    ConnectToServer();
    Bytes partial = Entry("vierter Titel");
    // Dropping the last 4 bytes leaves the fourth entry unfinished, so it is never complete when
    // the stream ends.
    partial.resize(partial.size() - 4);
    server.Write(Concat(
        {Header(PKT_PLAYLIST_BEGIN, 0), Entry("eins"), Entry("zwei"), Entry("drei"), partial}));
    // Closing the server side ends the stream partway through. Only the three whole entries may be
    // offered.
    server.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return observer.Playlists().size() == 1; }));
    EXPECT_EQ(observer.Playlists()[0], (std::vector<std::u16string>{u"eins", u"zwei", u"drei"}));
    // After the dialog the loop finds the connection lost.
    ASSERT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_NO_CONNECTION; }));
    EXPECT_FALSE(connection->Connected());
    EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace zorva::test
