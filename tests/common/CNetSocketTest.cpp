// CNetSocket, PC build: real sockets on 127.0.0.1.

#include "common/CNetSocket.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "common/SendOneHeader.h"
#include "common/SocketTestSupport.h"
#include "protocol/MessageCodes.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::Fd;
using test::LoopbackListener;

// The protocol number passed as the last argument of every ConnectAddress and Connect call below.
constexpr int TCP = IPPROTO_TCP_NUMBER;

// A CNetSocket connected to a raw peer on loopback.
class ConnectedSocket : public ::testing::Test {
protected:
    // Each ASSERT here ends SetUp early, so no test body runs without a connected pair. A listener
    // port of 0 means the listener could not bind. The untimed connect is made first and then the
    // raw end is accepted, so tests can read and write the peer with plain system calls.
    void SetUp() override {
        ASSERT_NE(listener.Port(), 0);
        ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
        peer = listener.Accept();
        ASSERT_GE(peer.get(), 0);
    }

    // Uses PeerAddress as a probe for whether the object still holds a socket. The tests show that
    // it fails with NETERR_BAD_HANDLE once the socket is gone. The address and port it writes are
    // thrown away.
    bool HoldsSocket() {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        return socket.PeerAddress(address, port);
    }

    LoopbackListener listener;
    CNetSocket socket;
    Fd peer;
};

// Listen on a free port; another program may take the one we probed.
std::uint16_t ListenOnFreePort(CNetSocket& listener) {
    // UnusedPort only probes for a free port, so another process may bind it before Listen runs.
    // Five probes are tried, and 0 is returned if all of them fail; every caller asserts against
    // that 0.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::uint16_t port = test::UnusedPort();
        if (port != 0 && listener.Listen(port)) {
            return port;
        }
    }
    return 0;
}

// ReceiveExact must join the two raw sends, "abc" (3 bytes) and "defg" (4 bytes), into one 7-byte
// result, whatever way the kernel splits them.
TEST_F(ConnectedSocket, MovesExactBytesBothWaysAndNamesThePeer) {
    EXPECT_EQ(socket.SendExact("hello", 5, 5s), 5);
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 5), "hello");

    ASSERT_TRUE(test::SendRaw(peer.get(), "abc"));
    ASSERT_TRUE(test::SendRaw(peer.get(), "defg"));
    char buffer[7] = {};
    EXPECT_EQ(socket.ReceiveExact(buffer, 7, 5s), 7);
    EXPECT_EQ(std::string(buffer, 7), "abcdefg");

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    ASSERT_TRUE(socket.PeerAddress(address, port));
    EXPECT_EQ(address, test::Loopback());
    EXPECT_EQ(port, listener.Port());
    // A complete exchange with no failure leaves LastError at NETERR_NONE.
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
}

TEST(CNetSocketListen, AcceptsConnectionsAndStaysListening) {
    CNetSocket server;
    const std::uint16_t port = ListenOnFreePort(server);
    ASSERT_NE(port, 0) << server.LastError();

    // Two rounds show that Accept hands out one connection and leaves the server listening for the
    // next client.
    for (int round = 0; round < 2; ++round) {
        Fd client = test::ConnectRaw(port);
        ASSERT_GE(client.get(), 0);
        const SocketHandle handle = server.Accept();
        ASSERT_NE(handle, INVALID_SOCKET_HANDLE) << server.LastError();

        CNetSocket connection;
        // Attach gives the accepted handle to a CNetSocket, so PeerAddress and ReceiveExact can be
        // used on the server side of the connection.
        connection.Attach(handle);
        std::uint32_t address = 0;
        std::uint16_t peerPort = 0;
        ASSERT_TRUE(connection.PeerAddress(address, peerPort));
        EXPECT_EQ(address, test::Loopback());
        // The peer port seen by the server must equal the client's own local port.
        EXPECT_EQ(peerPort, test::LocalPort(client.get()));

        ASSERT_TRUE(test::SendRaw(client.get(), "ping"));
        char buffer[4] = {};
        EXPECT_EQ(connection.ReceiveExact(buffer, 4, 5s), 4);
        EXPECT_EQ(std::string(buffer, 4), "ping");
    }
}

TEST(CNetSocketListen, HeldPortFailsWithAddressInUseAndLeavesNoSocket) {
    CNetSocket holder;
    const std::uint16_t port = ListenOnFreePort(holder);
    ASSERT_NE(port, 0);

    CNetSocket second;
    // The port is still held by holder, so this Listen fails. Its error text is the system's text,
    // not one from the fixed table tested further down.
    EXPECT_FALSE(second.Listen(port));
    EXPECT_EQ(second.LastError(), WSAEADDRINUSE);
    EXPECT_EQ(second.ErrorText(), "Address already in use");

    std::uint32_t address = 0;
    std::uint16_t peerPort = 0;
    // A failed Listen leaves the object without a socket, so PeerAddress reports
    // NETERR_BAD_HANDLE.
    EXPECT_FALSE(second.PeerAddress(address, peerPort));
    EXPECT_EQ(second.LastError(), NETERR_BAD_HANDLE);
}

// One row of the refused-connect table; name becomes the suffix of the test's name.
struct RefusedCase {
    const char* name;
    const char* host;  // nullptr: ConnectAddress with the loopback address
    std::chrono::seconds timeout;
};

class RefusedConnect : public ::testing::TestWithParam<RefusedCase> {};

// Nothing listens: reported at once as refused, also on the timed path,
// and the object is left without a socket.
TEST_P(RefusedConnect, ReportsRefusedWithoutWaitingOutTheTimeout) {
    // A port with no listener on loopback, so the kernel refuses the handshake at once instead of
    // letting it hang.
    const RefusedCase& row = GetParam();
    const std::uint16_t port = test::UnusedPort();
    ASSERT_NE(port, 0);

    CNetSocket socket;
    const auto start = std::chrono::steady_clock::now();
    // A null host selects the numeric ConnectAddress path; any other host goes through Connect,
    // with either a name or dotted text.
    const bool connected = row.host == nullptr
                               ? socket.ConnectAddress(test::Loopback(), port, row.timeout, TCP)
                               : socket.Connect(row.host, port, row.timeout, TCP);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(connected);
    EXPECT_EQ(socket.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(socket.ErrorText(), "Connection refused");
    // The 10 s bound is well below the 30 s time-out of the timed rows, so passing shows the
    // refusal was not waited out.
    EXPECT_LT(took, 10s);  // the time-out is 30 s
    std::uint32_t address = 0;
    std::uint16_t peerPort = 0;
    EXPECT_FALSE(socket.PeerAddress(address, peerPort));
}

// Four rows cover an untimed and a timed numeric connect, a name and dotted text. The lambda names
// each instance after its row.
INSTANTIATE_TEST_SUITE_P(CNetSocket, RefusedConnect,
                         ::testing::Values(RefusedCase{"AddressUntimed", nullptr, NO_TIMEOUT},
                                           RefusedCase{"AddressTimed", nullptr, 30s},
                                           RefusedCase{"NameTimed", "localhost", 30s},
                                           RefusedCase{"DottedWithTimeout", "127.0.0.1", 30s}),
                         [](const auto& row) { return std::string(row.param.name); });

// The timed path must leave the socket blocking again: a later untimed
// receive waits for data instead of failing at once.
TEST(CNetSocketConnect, TimedConnectLeavesABlockingSocket) {
    LoopbackListener listener;
    CNetSocket socket;
    ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), 5s, TCP));
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
    Fd peer = listener.Accept();

    // The id is taken on this thread before the sender starts, so the helper can tell when this
    // thread is parked inside the receive.
    const pid_t reader = test::CurrentThreadId();
    std::thread late([&] {
        // Sent only once the receive waits, or the test shows nothing.
        test::WaitUntil([&] { return test::BlockedInSocketCall(reader); });
        test::SendRaw(peer.get(), "late");
    });
    char buffer[4] = {};
    // An untimed receive must block until "late" arrives. A socket left non-blocking by the timed
    // connect would make it return -1 at once.
    EXPECT_EQ(socket.ReceiveExact(buffer, 4, NO_TIMEOUT), 4);
    EXPECT_EQ(std::string(buffer, 4), "late");
    late.join();
}

TEST(CNetSocketConnect, RefusesWhileHoldingASocketAndKeepsIt) {
    LoopbackListener listener;
    CNetSocket socket;
    ASSERT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
    Fd peer = listener.Accept();

    // A connect on an object that already holds a socket fails. The SendExact that follows proves
    // the first connection is still intact.
    EXPECT_FALSE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
    EXPECT_EQ(socket.SendExact("ok", 2, 5s), 2);
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 2), "ok");
}

// A listener whose accept queue is full drops new handshakes, so a connect to
// it neither succeeds nor fails until its time-out, if it has one.
class FullBacklog : public ::testing::Test {
protected:
    // Two non-blocking connects fill the listener's accept queue; their results are ignored
    // because they only have to take up room. SetUp waits until at least one is queued, so later
    // connects in the test meet a full queue.
    void SetUp() override {
        ASSERT_NE(listener.Port(), 0);
        for (Fd& filler : fillers) {
            filler.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            const sockaddr_in address = test::LoopbackAddress(listener.Port());
            ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        // WaitUntil returns false if the condition never holds, and the ASSERT then stops the
        // fixture.
        ASSERT_TRUE(test::WaitUntil([&] { return listener.QueuedConnections() >= 1; }));
    }

    LoopbackListener listener{0};
    Fd fillers[2];
};

// The dotted and the "127.1" connects run on other threads because they are expected to block well
// past their 1 s time-out.
TEST_F(FullBacklog, NameHonoursTheTimeoutButDottedAddressesBlock) {
    // inet_addr's rules make "127.1" dotted too.
    CNetSocket dotted;
    CNetSocket shortened;
    auto dottedDone = std::async(
        std::launch::async, [&] { return dotted.Connect("127.0.0.1", listener.Port(), 1s, TCP); });
    auto shortenedDone = std::async(
        std::launch::async, [&] { return shortened.Connect("127.1", listener.Port(), 1s, TCP); });

    CNetSocket named;
    const auto start = std::chrono::steady_clock::now();
    // A name such as "localhost" takes the timed path, so this call must fail within the bound
    // with NETERR_TIMEOUT.
    EXPECT_FALSE(named.Connect("localhost", listener.Port(), 1s, TCP));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(named.LastError(), NETERR_TIMEOUT);
    EXPECT_EQ(named.ErrorText(), "Verbindungszeitlimit überschritten");

    // Well past their one-second time-out, the dotted connects still wait.
    EXPECT_EQ(dottedDone.wait_for(1s), std::future_status::timeout);
    // A 0 s wait is enough here, since the 1 s wait just above has already run.
    EXPECT_EQ(shortenedDone.wait_for(0s), std::future_status::timeout);

    // Close from this thread ends them.
    dotted.Close();
    shortened.Close();
    // The 10 s bound fails the test instead of hanging it if Close does not wake the blocked
    // connects; both must then report false.
    ASSERT_EQ(dottedDone.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(shortenedDone.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(dottedDone.get());
    EXPECT_FALSE(shortenedDone.get());
}

// A stop ends a connect that the peer never answers, with or without a
// time-out, dotted or named; the socket is gone afterwards.
TEST_F(FullBacklog, AStopEndsAConnectThatNeverAnswers) {
    // Untimed dotted, long-timed dotted, and long-timed named. With 600 s time-outs, only the stop
    // can end any of them within the test.
    const struct {
        const char* host;
        std::chrono::seconds timeout;
    } cases[] = {{"127.0.0.1", NO_TIMEOUT}, {"127.0.0.1", 600s}, {"localhost", 600s}};
    for (const auto& c : cases) {
        // Labels any failure in this round with its host and time-out in seconds.
        SCOPED_TRACE(c.host + std::string(" ") + std::to_string(c.timeout.count()));
        StopSignal stop;
        CNetSocket socket;
        // The connect runs on another thread with a pointer to stop, so this thread can stop it
        // while it waits.
        auto done = std::async(std::launch::async, [&] {
            return socket.Connect(c.host, listener.Port(), c.timeout, TCP, &stop);
        });
        // The connect has its port once its handshake is under way.
        EXPECT_TRUE(test::WaitUntil([&] { return socket.LocalPort() != 0; }));
        // The connect must still be pending; a result here would mean the full backlog did not
        // hold the handshake.
        EXPECT_EQ(done.wait_for(0s), std::future_status::timeout) << "answered after all";

        // The stop is requested from this thread while the connect waits on the other.
        stop.RequestStop();
        const bool ended =
            test::WaitUntil([&] { return done.wait_for(0s) == std::future_status::ready; });
        // The error and the local port are read before Close, because Close itself changes what
        // the object holds.
        const int error = socket.LastError();
        const std::uint16_t held = socket.LocalPort();
        socket.Close();  // lets a connect that ignored the stop end
        // The assertion comes only after Close, so a connect that ignored the stop is woken first
        // and does not stay blocked in the future's destructor.
        ASSERT_TRUE(ended) << "the connect went on after the stop";
        EXPECT_FALSE(done.get());
        // A stopped connect reports WSAEINTR.
        EXPECT_EQ(error, WSAEINTR);
        EXPECT_EQ(held, 0) << "a stopped connect holds no socket";
    }
}

// A stop requested before the call means no attempt is made: the call fails with WSAEINTR, and the
// listener's queue stays empty.
TEST(CNetSocketConnect, AStopRequestedBeforehandTriesNothing) {
    LoopbackListener listener;
    StopSignal stop;
    stop.RequestStop();
    CNetSocket socket;
    EXPECT_FALSE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP, &stop));
    EXPECT_EQ(socket.LastError(), WSAEINTR);
    EXPECT_EQ(listener.QueuedConnections(), 0) << "a connection was made all the same";

    stop.Clear();
    // After Clear, the same StopSignal lets the connect through.
    EXPECT_TRUE(socket.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP, &stop));
}

// A time-out before any byte arrives returns -1 with NETERR_TIMEOUT and keeps the socket. The next
// exact receive then gets all 6 bytes, with nothing lost or out of order.
TEST_F(ConnectedSocket, ReceiveTimeoutBeforeAnyByteKeepsTheConnectionInStep) {
    char buffer[6] = {};
    EXPECT_EQ(socket.ReceiveExact(buffer, 6, 1s), -1);
    EXPECT_EQ(socket.LastError(), NETERR_TIMEOUT);
    EXPECT_EQ(socket.ErrorText(), "Verbindungszeitlimit überschritten");

    ASSERT_TRUE(test::SendRaw(peer.get(), "abcdef"));
    EXPECT_EQ(socket.ReceiveExact(buffer, 6, 1s), 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_TRUE(HoldsSocket());
}

// Half a packet, then silence: the bytes read are lost to the caller, so a
// further read would take the rest for a new packet. The connection ends.
TEST_F(ConnectedSocket, TimeoutInTheMiddleOfAnExactReceiveClosesTheConnection) {
    // Only 3 of the 6 requested bytes arrive. The part-way time-out is reported as WSAETIMEDOUT,
    // not NETERR_TIMEOUT, and the socket is closed.
    ASSERT_TRUE(test::SendRaw(peer.get(), "abc"));
    char buffer[6] = {};
    EXPECT_EQ(socket.ReceiveExact(buffer, 6, 1s), -1);
    EXPECT_EQ(socket.LastError(), WSAETIMEDOUT);
    EXPECT_FALSE(HoldsSocket());
    // A 1-byte read that returns empty means the peer got end of stream.
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 1), "");  // the peer sees the close
}

// A peer that stops reading: once the buffers are full, a send that moves
// nothing keeps the connection; one that stops part-way through ends it.
TEST_F(ConnectedSocket, SendTimeoutEndsTheConnectionOnlyPartWayThroughAPacket) {
    // Blocks of 256 KiB are sent until one send times out with the buffers full, because the peer
    // never reads. The retry loop is bounded at 60 s.
    const std::vector<char> block(256 * 1024, 'x');
    ASSERT_TRUE(test::WaitUntil(
        [&] { return socket.Send(block.data(), static_cast<int>(block.size()), 1s) == -1; }, 60s));
    ASSERT_EQ(socket.LastError(), NETERR_TIMEOUT);
    // With no room at all, even one byte moves nothing, so this is again a clean NETERR_TIMEOUT
    // and the socket stays.
    EXPECT_EQ(socket.SendExact("x", 1, 1s), -1);
    EXPECT_EQ(socket.LastError(), NETERR_TIMEOUT);
    EXPECT_TRUE(HoldsSocket());

    // Room for some of the packet, not for all of it.
    std::vector<char> drained(64 * 1024);
    // The peer drains without blocking until recv returns 0 or less. This frees some buffer space,
    // but less than a whole 256 KiB block; the loop body is empty on purpose.
    ssize_t got = 0;
    while ((got = ::recv(peer.get(), drained.data(), drained.size(), MSG_DONTWAIT)) > 0) {
    }
    // The send is retried until one fails with something other than NETERR_TIMEOUT, which means it
    // stopped after moving part of the block.
    ASSERT_TRUE(test::WaitUntil([&] {
        return socket.SendExact(block.data(), static_cast<int>(block.size()), 1s) == -1 &&
               socket.LastError() != NETERR_TIMEOUT;
    }));
    // A send that stops part-way ends the connection with WSAETIMEDOUT.
    EXPECT_EQ(socket.LastError(), WSAETIMEDOUT);
    EXPECT_FALSE(HoldsSocket());
}

// Close returns false because LastError is non-zero after the time-out, and it leaves that error
// in place.
TEST_F(ConnectedSocket, CloseKeepsTheLastErrorAndReportsWhetherItIsZero) {
    char byte = 0;
    ASSERT_EQ(socket.Receive(&byte, 1, 1s), -1);
    ASSERT_EQ(socket.LastError(), NETERR_TIMEOUT);
    EXPECT_FALSE(socket.Close());
    EXPECT_EQ(socket.LastError(), NETERR_TIMEOUT);
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 1), "");  // the peer sees the close
}

// Resetting the raw peer closes it in an orderly way. Receive returns -1, the error stays
// NETERR_NONE, and the socket is released.
TEST_F(ConnectedSocket, OrderlyCloseByThePeerIsErrorZeroAndClosesTheSocket) {
    peer.Reset();
    char buffer[4] = {};
    EXPECT_EQ(socket.Receive(buffer, 4, 5s), -1);
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
    EXPECT_EQ(socket.ErrorText(), "Unbekannter Fehler");
    EXPECT_FALSE(HoldsSocket());
}

// One call of 0 bytes is made; a 0 result counts as an orderly close.
TEST_F(ConnectedSocket, ExactReceiveOfZeroBytesClosesTheConnection) {
    // The buffer has one element only so the pointer is valid; the call asks for 0 bytes.
    char buffer[1] = {};
    EXPECT_EQ(socket.ReceiveExact(buffer, 0, 5s), -1);
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
    EXPECT_FALSE(HoldsSocket());
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 1), "");
}

// The same rule holds for sends: an exact send of 0 bytes ends the connection with NETERR_NONE.
TEST_F(ConnectedSocket, ExactSendOfZeroBytesClosesTheConnection) {
    EXPECT_EQ(socket.SendExact("", 0, 5s), -1);
    EXPECT_EQ(socket.LastError(), NETERR_NONE);
    EXPECT_FALSE(HoldsSocket());
    EXPECT_EQ(test::ReceiveRaw(peer.get(), 1), "");
}

TEST_F(ConnectedSocket, SendToAResetPeerFailsAndClosesWithoutSignal) {
    // SO_LINGER on with a 0 s linger makes the close below send a reset instead of an orderly
    // close.
    linger abort{1, 0};  // close with a reset
    ::setsockopt(peer.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    peer.Reset();

    // Early sends may still succeed before the reset reaches this side, so they are retried until
    // one fails. The process must survive the failure, and the error is WSAECONNRESET.
    const std::vector<char> block(64 * 1024, 'x');
    ASSERT_TRUE(test::WaitUntil(
        [&] { return socket.Send(block.data(), static_cast<int>(block.size()), 5s) == -1; }));
    EXPECT_EQ(socket.LastError(), WSAECONNRESET);
    EXPECT_FALSE(HoldsSocket());
}

// The time-out option is read back on every call and written only on change.
TEST(CNetSocketTimeouts, OptionIsWrittenOnlyWhenTheTimeoutChanges) {
    // The connection is made with a raw socket and then attached, so the test keeps the descriptor
    // number for getsockopt after ownership moves.
    LoopbackListener listener;
    Fd raw = test::ConnectRaw(listener.Port());
    Fd peer = listener.Accept();
    ASSERT_GE(raw.get(), 0);
    const int fd = raw.get();
    CNetSocket socket;
    socket.Attach(raw.release());
    // Four bytes are waiting, so each of the four 1-byte receives below returns at once.
    ASSERT_TRUE(test::SendRaw(peer.get(), "1234"));

    // These counters record reads and writes of the time-out options. They are reset here so only
    // the calls below count.
    auto& calls = test::g_timeoutOptionCalls;
    calls.Reset();
    char byte = 0;
    struct Step {
        std::chrono::seconds timeout;
        int writesAfter;
    };
    // The first step, NO_TIMEOUT, writes nothing. The first 5 s makes one write, the repeated 5 s
    // makes none, and 7 s makes a second one. Every receive reads the option once.
    const Step steps[] = {{NO_TIMEOUT, 0}, {5s, 1}, {5s, 1}, {7s, 2}};
    int reads = 0;
    for (const Step& step : steps) {
        ASSERT_EQ(socket.Receive(&byte, 1, step.timeout), 1);
        EXPECT_EQ(calls.receiveReads.load(), ++reads);
        EXPECT_EQ(calls.receiveWrites.load(), step.writesAfter)
            << "time-out " << step.timeout.count() << " s";
    }
    timeval applied{};
    socklen_t size = sizeof applied;
    // The option on the socket must hold the last value written, 7 s and 0 microseconds.
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &applied, &size), 0);
    EXPECT_EQ(applied.tv_sec, 7);
    EXPECT_EQ(applied.tv_usec, 0);

    // Sends keep their own option.
    EXPECT_EQ(socket.Send("a", 1, 5s), 1);
    // The send option is written once for the two 5 s sends, and again when NO_TIMEOUT differs
    // from 5 s. It is read on each of the three sends, and the receive writes stay at 2.
    EXPECT_EQ(socket.Send("b", 1, 5s), 1);
    EXPECT_EQ(calls.sendWrites.load(), 1);
    EXPECT_EQ(socket.Send("c", 1, NO_TIMEOUT), 1);
    EXPECT_EQ(calls.sendWrites.load(), 2);
    EXPECT_EQ(calls.sendReads.load(), 3);
    EXPECT_EQ(calls.receiveWrites.load(), 2);
}

// LastError is per thread, not per object. An object that never held a socket reports the failure
// recorded by another object on the same thread.
TEST(CNetSocketWithoutSocket, CallsRecordThisThreadsLastPlatformError) {
    CNetSocket refused;
    ASSERT_FALSE(refused.ConnectAddress(test::Loopback(), test::UnusedPort(), NO_TIMEOUT, TCP));
    ASSERT_EQ(refused.LastError(), WSAECONNREFUSED);

    CNetSocket idle;
    // With no socket, Close fails because the recorded error is non-zero.
    EXPECT_FALSE(idle.Close());
    EXPECT_EQ(idle.LastError(), WSAECONNREFUSED);

    char byte = 0;
    CNetSocket other;
    // A receive on an object without a socket fails and leaves the recorded code as it was.
    EXPECT_EQ(other.Receive(&byte, 1, 5s), -1);
    EXPECT_EQ(other.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(other.Accept(), INVALID_SOCKET_HANDLE);

    // Another thread has seen no failure.
    auto fresh = std::async(std::launch::async, [] {
        // A fresh thread starts with no recorded error, so Close there returns true with
        // NETERR_NONE.
        CNetSocket socket;
        return std::make_pair(socket.Close(), socket.LastError());
    });
    EXPECT_EQ(fresh.get(), std::make_pair(true, NETERR_NONE));
}

// The outputs start at 7, so the test can show that a failing PeerAddress leaves them untouched.
TEST(CNetSocketWithoutSocket, PeerAddressIsBadHandle) {
    CNetSocket socket;
    std::uint32_t address = 7;
    std::uint16_t port = 7;
    EXPECT_FALSE(socket.PeerAddress(address, port));
    EXPECT_EQ(socket.LastError(), NETERR_BAD_HANDLE);
    EXPECT_EQ(socket.ErrorText(), "Ungültiger Handle");
    EXPECT_EQ(address, 7u);
    EXPECT_EQ(port, 7);
}

// One object blocks in Accept and another in an untimed Receive, each on its own thread. Close
// from the main thread must wake both calls.
TEST(CNetSocketThreads, CloseWakesBlockedAcceptAndReceive) {
    CNetSocket server;
    ASSERT_NE(ListenOnFreePort(server), 0);
    LoopbackListener listener;
    CNetSocket client;
    ASSERT_TRUE(client.ConnectAddress(test::Loopback(), listener.Port(), NO_TIMEOUT, TCP));
    Fd peer = listener.Accept();

    // The ids are atomics because worker threads write them while the main thread polls them.
    std::atomic<pid_t> acceptor{0};
    std::atomic<pid_t> reader{0};
    auto accepted = std::async(std::launch::async, [&] {
        acceptor = test::CurrentThreadId();
        return server.Accept();
    });
    auto received = std::async(std::launch::async, [&] {
        reader = test::CurrentThreadId();
        char buffer[4];
        return client.Receive(buffer, 4, NO_TIMEOUT);
    });
    // Both threads must already be blocked inside their socket calls, so Close hits them mid-call
    // and not before they start.
    ASSERT_TRUE(test::WaitUntil([&] {
        return acceptor != 0 && reader != 0 && test::BlockedInSocketCall(acceptor) &&
               test::BlockedInSocketCall(reader);
    }));
    server.Close();
    client.Close();
    ASSERT_EQ(accepted.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(received.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(accepted.get(), INVALID_SOCKET_HANDLE);
    EXPECT_EQ(received.get(), -1);
    // Once closed, the server fails Accept at once instead of blocking.
    EXPECT_EQ(server.Accept(), INVALID_SOCKET_HANDLE);  // fails at once from now on
}

// A call woken by Close must not take the object's next connection down.
TEST(CNetSocketThreads, WokenCallLeavesTheNextConnectionAlone) {
    // Two listeners, so the reconnect below reaches a different port from the first connection.
    LoopbackListener first;
    LoopbackListener second;
    CNetSocket client;
    ASSERT_TRUE(client.ConnectAddress(test::Loopback(), first.Port(), NO_TIMEOUT, TCP));
    Fd firstPeer = first.Accept();

    std::atomic<pid_t> reader{0};
    auto received = std::async(std::launch::async, [&] {
        reader = test::CurrentThreadId();
        char buffer[4];
        return client.Receive(buffer, 4, NO_TIMEOUT);
    });
    // Blocked on the first connection; a receive that began later would
    // wait on the second one instead and prove nothing.
    ASSERT_TRUE(test::WaitUntil([&] { return reader != 0 && test::BlockedInSocketCall(reader); }));
    client.Close();
    // The reconnect can happen before the woken receive has returned, so the new socket exists
    // while that receive finishes; it must not close it.
    ASSERT_TRUE(client.ConnectAddress(test::Loopback(), second.Port(), NO_TIMEOUT, TCP));
    ASSERT_EQ(received.wait_for(10s), std::future_status::ready);
    // The woken receive reports -1, and the new connection still carries "next" to the second
    // listener.
    EXPECT_EQ(received.get(), -1);

    Fd secondPeer = second.Accept();
    EXPECT_EQ(client.SendExact("next", 4, 5s), 4);
    EXPECT_EQ(test::ReceiveRaw(secondPeer.get(), 4), "next");
}

// The plug-in's pattern: one thread receives while another sends.
TEST_F(ConnectedSocket, ReceivesAndSendsFromTwoThreadsAtOnce) {
    // 1 MiB is sent in 1000-byte pieces; the last piece is 1048576 - 1048000 = 576 bytes. The echo
    // thread sends back whatever it receives, until recv returns 0 or a send fails.
    constexpr int TOTAL = 1 << 20;
    std::thread echo([&] {
        std::vector<char> chunk(4096);
        for (;;) {
            const ssize_t got = ::recv(peer.get(), chunk.data(), chunk.size(), 0);
            if (got <= 0 || !test::SendRaw(peer.get(), std::string(chunk.data(), got))) {
                return;
            }
        }
    });
    std::vector<char> out(TOTAL);
    for (int i = 0; i < TOTAL; ++i) {
        // The pattern i*7 is truncated to char, so bytes that arrive out of order or are dropped
        // make in differ from out.
        out[i] = static_cast<char>(i * 7);
    }
    auto sent = std::async(std::launch::async, [&] {
        for (int offset = 0; offset < TOTAL; offset += 1000) {
            const int length = std::min(1000, TOTAL - offset);
            if (socket.SendExact(out.data() + offset, length, 5s) != length) {
                return false;
            }
        }
        return true;
    });
    std::vector<char> in(TOTAL);
    // The main thread receives all of the data while the async task is still sending, which is the
    // two-thread use under test.
    EXPECT_EQ(socket.ReceiveExact(in.data(), TOTAL, 5s), TOTAL);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(in, out);
    ::shutdown(peer.get(), SHUT_RDWR);
    // The shutdown above makes the echo thread's recv return 0, so its loop ends and the join
    // returns.
    echo.join();
}

struct TextCase {
    int code;
    const char* text;
};

TEST(CNetSocketTexts, ErrorTextTableAndSystemFallback) {
    // The three NETERR codes have fixed texts, and the WSA codes take the system's text. Any other
    // code gets the fallback: 8 hex digits, then the low 16 bits in decimal. For example, 12345 is
    // 0x3039; 0x12345678 keeps 0x5678, which is 22136; and -1 shows as ffffffff with 0xFFFF, which
    // is 65535.
    const TextCase cases[] = {
        {NETERR_NONE, "Unbekannter Fehler"},
        {NETERR_TIMEOUT, "Verbindungszeitlimit überschritten"},
        {NETERR_BAD_HANDLE, "Ungültiger Handle"},
        // The PC build has no fixed texts of its own for these.
        {WSAETIMEDOUT, "Connection timed out"},
        {WSAECONNREFUSED, "Connection refused"},
        {WSAEHOSTUNREACH, "No route to host"},
        {WSAHOST_NOT_FOUND, "Name or service not known"},
        {12345, "Unbekannter Fehler (Code: 00003039 (12345)"},
        // Only the low 16 bits go into the decimal part.
        {0x12345678, "Unbekannter Fehler (Code: 12345678 (22136)"},
        {-1, "Unbekannter Fehler (Code: ffffffff (65535)"},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(ErrorTextFor(row.code), row.text) << row.code;
    }
    // SystemErrorText gives the same fallback for an unknown code and the system text for a known
    // one.
    EXPECT_EQ(SystemErrorText(12345), "Unbekannter Fehler (Code: 00003039 (12345)");
    EXPECT_EQ(SystemErrorText(WSAEADDRINUSE), "Address already in use");
}

// FirstLine cuts at the first \r or \n, whichever comes first, so "\r\n" gives an empty string.
TEST(CNetSocketTexts, SystemTextsEndBeforeTheirFirstLineBreak) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zugriff verweigert.\r\n", "Zugriff verweigert."},
        {"one\rtwo", "one"},
        {"one\ntwo", "one"},
        {"\r\n", ""},
        {"plain", "plain"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(net_detail::FirstLine(text), expected);
    }
}

// The one-packet request: the header and nothing more, the connection open
// exactly while the caller's wait runs.
TEST(SendOneHeader, SendsTheHeaderKeepsTheConnectionWhileAskedThenCloses) {
    // The callback runs while SendOneHeader keeps the connection open. It accepts, reads exactly
    // HEADER_SIZE bytes, then polls with a 0 ms wait. A non-zero result means more data or the
    // close had already arrived.
    test::LoopbackListener launcher;
    Fd accepted;
    std::string whileOpen;
    bool endedWhileOpen = true;
    CNetSocket socket;
    ASSERT_TRUE(SendOneHeader(socket, "127.0.0.1", launcher.Port(), {CMD_START_PLAYER, 0}, [&] {
        accepted = launcher.Accept();
        whileOpen = test::ReceiveRaw(accepted.get(), HEADER_SIZE);
        pollfd more{accepted.get(), POLLIN, 0};
        endedWhileOpen = ::poll(&more, 1, 0) != 0;
    }));
    // The raw bytes must be exactly the header for {CMD_START_PLAYER, 0}, with nothing else before
    // them.
    EXPECT_EQ(whileOpen, std::string("\x00\x70\x00\x00", 4));
    EXPECT_FALSE(endedWhileOpen) << "closed, or more sent, before the wait ended";
    // After SendOneHeader returns, the 1-byte read gets end of stream, which shows the connection
    // was closed.
    EXPECT_EQ(test::ReceiveRaw(accepted.get(), 1), "") << "not closed after the wait";
}

// With nothing listening, the result is false and the callback never runs.
TEST(SendOneHeader, NothingListeningIsFalseAndNothingIsHeld) {
    CNetSocket socket;
    bool held = false;
    EXPECT_FALSE(SendOneHeader(socket, "127.0.0.1", test::UnusedPort(), {CMD_RELEASE_PORT, 0},
                               [&] { held = true; }));
    EXPECT_FALSE(held);
}

}  // namespace
}  // namespace zorva
