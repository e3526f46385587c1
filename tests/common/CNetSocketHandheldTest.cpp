// CNetSocket, handheld build: no send/receive time-outs, byte counters,
// UTF-16 texts. Real sockets on 127.0.0.1.

#include "common/CNetSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "common/SocketTestSupport.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::Fd;
using test::LoopbackListener;

// Protocol number passed to each connect in these tests.
constexpr int TCP = IPPROTO_TCP_NUMBER;

// The byte counters are cumulative. Sends of 5 then 2 bytes give 7, and receives of 3 then 10 give
// 13, across Close and a fresh Connect.
TEST(CNetSocketHandheld, CountersRunOnAcrossCloseAndReconnect) {
    LoopbackListener listener;
    CNetSocket socket;
    char buffer[16] = {};

    ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), 5s, TCP));
    Fd peer = listener.Accept();
    EXPECT_EQ(socket.SendExact("hello", 5, 5s), 5);
    ASSERT_TRUE(test::SendRaw(peer.get(), "abc"));
    EXPECT_EQ(socket.ReceiveExact(buffer, 3, 5s), 3);
    EXPECT_TRUE(socket.Close());
    EXPECT_EQ(socket.ByteCount(true), 5u);
    EXPECT_EQ(socket.ByteCount(false), 3u);

    // Failed calls move nothing and count nothing.
    EXPECT_EQ(socket.Send("x", 1, 5s), -1);
    // Calls on the closed socket return -1, and the totals of 7 and 13 below show they added
    // nothing.
    EXPECT_EQ(socket.Receive(buffer, 1, 5s), -1);

    // The second connection goes through the text-address Connect rather than ConnectAddress.
    ASSERT_TRUE(socket.Connect("127.0.0.1", listener.Port(), 5s, TCP));
    peer = listener.Accept();
    EXPECT_EQ(socket.SendExact("hi", 2, 5s), 2);
    ASSERT_TRUE(test::SendRaw(peer.get(), "0123456789"));
    EXPECT_EQ(socket.ReceiveExact(buffer, 10, 5s), 10);

    EXPECT_EQ(socket.ByteCount(true), 7u);
    EXPECT_EQ(socket.ByteCount(false), 13u);
    // Reading the peer's side confirms the two counted bytes really arrived.
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 2), "hi");
}

// The time-out argument is taken and not applied: a receive waits past it,
// and the socket's time-out options are never read or written.
TEST(CNetSocketHandheld, ReceiveAndSendApplyNoTimeout) {
    LoopbackListener listener;
    CNetSocket socket;
    ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
    Fd peer = listener.Accept();
    // Zeroes the option-call counters after connecting, so only the receive and send below are
    // measured.
    test::g_timeoutOptionCalls.Reset();

    auto received = std::async(std::launch::async, [&] {
        char buffer[4] = {};
        const int got = socket.ReceiveExact(buffer, 4, 1s);
        return std::make_pair(got, std::string(buffer, 4));
    });
    // After 1.5 s, past the 1 s argument, the receive is still blocked.
    EXPECT_EQ(received.wait_for(1500ms), std::future_status::timeout);
    ASSERT_TRUE(test::SendRaw(peer.get(), "late"));
    // Once data arrives the same call completes with all four bytes.
    ASSERT_EQ(received.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(received.get(), std::make_pair(4, std::string("late")));

    EXPECT_EQ(socket.SendExact("ok", 2, 5s), 2);
    const auto& calls = test::g_timeoutOptionCalls;
    EXPECT_EQ(calls.receiveReads.load() + calls.receiveWrites.load(), 0);
    EXPECT_EQ(calls.sendReads.load() + calls.sendWrites.load(), 0);
}

TEST(CNetSocketHandheld, OrderlyCloseByThePeer) {
    LoopbackListener listener;
    CNetSocket socket;
    ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
    // Closing the accepted socket right away gives the client an orderly end of stream rather than
    // an error.
    listener.Accept().Reset();

    char buffer[4] = {};
    // The end of stream yields -1 with error code NETERR_NONE, and no bytes are counted.
    EXPECT_EQ(socket.ReceiveExact(buffer, 4, 5s), -1);
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
    EXPECT_EQ(socket.ErrorText(), u"Unbekannter Fehler");
    EXPECT_EQ(socket.ByteCount(false), 0u);
}

TEST(CNetSocketHandheld, PeerClosedSeesTheHangUpPastUnreadData) {
    LoopbackListener listener;
    CNetSocket socket;
    // With no socket at all, PeerClosed reports true.
    EXPECT_TRUE(socket.PeerClosed()) << "no socket";
    ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
    Fd peer = listener.Accept();
    ASSERT_TRUE(test::SendRaw(peer.get(), "data"));
    char buffer[2] = {};
    ASSERT_EQ(socket.ReceiveExact(buffer, 2, 5s), 2);  // the rest waits unread
    EXPECT_FALSE(socket.PeerClosed());

    peer.Reset();
    // The hang-up reaches the socket asynchronously, so this polls. PeerClosed turns true while
    // two bytes are still unread.
    ASSERT_TRUE(test::WaitUntil([&] { return socket.PeerClosed(); }));
    EXPECT_EQ(socket.ReceiveExact(buffer, 2, 5s), 2) << "the unread data is still there";
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
}

TEST(CNetSocketHandheld, RefusedConnectShowsTheFixedText) {
    CNetSocket socket;
    EXPECT_FALSE(socket.Connect("localhost", test::UnusedPort(), 5s, TCP));
    EXPECT_EQ(socket.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(socket.ErrorText(),
              u"Es konnte keine Verbindung hergestellt werden, da der Zielcomputer die "
              u"Verbindung verweigerte.");

    // Close on no socket takes this thread's last platform error, nothing else.
    CNetSocket idle;
    // The idle socket's LastError is only the refused-connect code because the earlier failure ran
    // on this same thread.
    EXPECT_FALSE(idle.Close());
    EXPECT_EQ(idle.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(idle.ByteCount(true) + idle.ByteCount(false), 0u);

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // PeerAddress without a socket fails and records the bad-handle code, as the text shows.
    EXPECT_FALSE(idle.PeerAddress(address, port));
    EXPECT_EQ(idle.ErrorText(), u"Ungültiger Handle");
}

struct TextCase {
    int code;
    const char16_t* text;
};

// Three of the project's own codes and four system codes have fixed texts, and WSAEADDRINUSE falls
// through to the system's text. An unknown code is shown as eight hex digits and then decimal:
// 12345 is 0x3039, so "00003039 (12345)".
TEST(CNetSocketHandheld, ErrorTextKnowsFourMoreTextsBeforeTheSystemOnes) {
    const TextCase cases[] = {
        {NETERR_NONE, u"Unbekannter Fehler"},
        {NETERR_TIMEOUT, u"Verbindungszeitlimit überschritten"},
        {NETERR_BAD_HANDLE, u"Ungültiger Handle"},
        {WSAETIMEDOUT,
         u"Ein Verbindungsversuch ist fehlgeschlagen, da die Gegenstelle nach einer bestimmten "
         u"Zeitspanne nicht ordnungsgemäß reagiert hat, oder die hergestellte Verbindung war "
         u"fehlerhaft, da der verbundene Host nicht reagiert hat."},
        {WSAECONNREFUSED,
         u"Es konnte keine Verbindung hergestellt werden, da der Zielcomputer die Verbindung "
         u"verweigerte."},
        {WSAEHOSTUNREACH, u"Der Host war bei einem Socketvorgang nicht erreichbar."},
        {WSAHOST_NOT_FOUND, u"Der angegebene Host ist unbekannt."},
        {WSAEADDRINUSE, u"Address already in use"},
        {12345, u"Unbekannter Fehler (Code: 00003039 (12345)"},
    };
    // Each failing row prints its code, so one bad mapping does not hide the others.
    for (const TextCase& row : cases) {
        EXPECT_EQ(ErrorTextFor(row.code), row.text) << row.code;
    }
    // The system's own texts stay those of the system.
    EXPECT_EQ(SystemErrorText(WSAECONNREFUSED), u"Connection refused");
    // For a code the system has no text for, SystemErrorText falls back to the same formatted
    // unknown-error text.
    EXPECT_EQ(SystemErrorText(0x0001274c), u"Unbekannter Fehler (Code: 0001274c (10060)");
}

}  // namespace
}  // namespace zorva
