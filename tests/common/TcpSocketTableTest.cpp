// The kernel's socket table, asked about real connections of this test.

#include "common/TcpSocketTable.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "tests/support/Fd.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Addresses in a TcpEnd are compared in network byte order, so loopback is converted once here and
// reused for every expected end.
const std::uint32_t LOOPBACK = htonl(INADDR_LOOPBACK);

// A socket's inode is what the table's inode column holds for its row; this answers 0 if fstat
// fails.
std::uint64_t InodeOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

// This end of a socket; an IPv4-mapped IPv6 end reads as its IPv4 address.
TcpEnd EndOf(int fd) {
    // sockaddr_in6 is large enough for either family, so one buffer serves both IPv4 and IPv6
    // sockets, and size tells getsockname how much room there is.
    sockaddr_in6 address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    if (address.sin6_family == AF_INET6) {
        std::uint32_t v4 = 0;
        std::memcpy(&v4, &address.sin6_addr.s6_addr[12], sizeof v4);
        return {v4, ntohs(address.sin6_port)};
    }
    // An AF_INET socket filled only the sockaddr_in prefix; copying that prefix out gives a
    // properly typed struct to read sin_addr and sin_port from.
    sockaddr_in v4{};
    std::memcpy(&v4, &address, sizeof v4);
    return {v4.sin_addr.s_addr, ntohs(v4.sin_port)};
}

// The zeroed address binds to every local address, so the listener's row has local address 0,
// which the listener case below expects. On failure it returns an empty Fd, which SetUp rejects.
test::Fd Listener(std::uint16_t port) {
    test::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 4) != 0)
        return test::Fd();
    return fd;
}

// A connection to 127.0.0.1:`port`, from an IPv6 socket when `ipv6`.
test::Fd ConnectTo(std::uint16_t port, bool ipv6 = false) {
    if (ipv6) {
        test::Fd fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
        // The conditional operator does not move a named local implicitly, so the move is written
        // out.
        return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                   ? std::move(fd)
                   : test::Fd();
    }
    test::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = LOOPBACK;
    return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
               ? std::move(fd)
               : test::Fd();
}

// A listener of this test on a free port of every address.
class TcpSocketTable : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without a listener.
    void SetUp() override { ASSERT_GE(listener.get(), 0); }

    // Members are initialised in declaration order, so port must stay declared above listener,
    // which binds to it.
    const std::uint16_t port = test::FreeTcpPort();
    const test::Fd listener = Listener(port);
};

TEST_F(TcpSocketTable, FindsOnlyTheExactConnectionInItsState) {
    const test::Fd client = ConnectTo(port);
    ASSERT_GE(client.get(), 0);
    // Accepting first gives the server end its own inode; a connection still in the accept queue
    // would show 0 instead (see the test below).
    const test::Fd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.get(), 0);
    const TcpEnd clientEnd = EndOf(client.get());
    const TcpEnd serverEnd = EndOf(accepted.get());
    // These two ends differ from the real server end only in port or only in address, so a lookup
    // must match both fields of the remote end.
    const TcpEnd otherServerPort{LOOPBACK, static_cast<std::uint16_t>(port + 1)};
    const TcpEnd otherServerAddress{htonl(0x7F000002), port};

    // An inode of nullopt means the lookup must find nothing; otherwise it names the socket whose
    // row must be returned.
    const struct {
        const char* what;
        TcpEnd local;
        TcpEnd remote;
        TcpState state;
        std::optional<std::uint64_t> inode;
    } cases[] = {
        {"the client's end", clientEnd, serverEnd, TcpState::Established, InodeOf(client.get())},
        {"the accepted end", serverEnd, clientEnd, TcpState::Established, InodeOf(accepted.get())},
        {"the listener", {0, port}, {0, 0}, TcpState::Listen, InodeOf(listener.get())},
        {"the connection in another state", clientEnd, serverEnd, TcpState::SynSent, std::nullopt},
        {"the listener asked as a connection",
         {LOOPBACK, port},
         {LOOPBACK, 1},
         TcpState::Established,
         std::nullopt},
        {"another server port", clientEnd, otherServerPort, TcpState::Established, std::nullopt},
        {"another server address", clientEnd, otherServerAddress, TcpState::Established,
         std::nullopt},
    };
    // Each case is asked separately, and the ASSERT stops at the first case whose found or
    // not-found answer is wrong, naming it by what.
    for (const auto& c : cases) {
        const auto found = FindTcpSocket(c.local, c.remote, c.state);
        ASSERT_EQ(found.has_value(), c.inode.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->inode, *c.inode) << c.what;
            // This process opened every socket here, so each row found must carry its effective
            // user.
            EXPECT_EQ(found->uid, ::geteuid()) << c.what;
        }
    }

    // The client's inode is unique to its socket, so it picks out exactly that row from the whole
    // table.
    const auto all = ListTcpSockets();
    const auto listed = std::find_if(all.begin(), all.end(), [&](const TcpSocketEntry& entry) {
        return entry.inode == InodeOf(client.get());
    });
    ASSERT_NE(listed, all.end()) << "the whole table holds the client's end too";
    EXPECT_EQ(listed->local.port, clientEnd.port);
    EXPECT_EQ(listed->remote.port, port);
    // The listing keeps the raw state byte, so the enum is cast to compare.
    EXPECT_EQ(listed->state, static_cast<std::uint8_t>(TcpState::Established));
}

TEST_F(TcpSocketTable, FindsAnIpv4ConnectionOfAnIpv6Socket) {
    const test::Fd client = ConnectTo(port, true);
    ASSERT_GE(client.get(), 0);
    const TcpEnd clientEnd = EndOf(client.get());
    // The client's end must already read as IPv4 loopback for the lookup below to be asked in IPv4
    // terms.
    ASSERT_EQ(clientEnd.addressNetworkOrder, LOOPBACK);

    const auto found = FindTcpSocket(clientEnd, {LOOPBACK, port}, TcpState::Established);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->inode, InodeOf(client.get()));
    EXPECT_EQ(found->local.addressNetworkOrder, LOOPBACK);
}

// What the plug-in tells a busy launcher by: the listener's end of a
// connection has no inode until the listener accepts it.
TEST_F(TcpSocketTable, AConnectionWaitingInTheAcceptQueueHasNoInodeYet) {
    const test::Fd client = ConnectTo(port);
    ASSERT_GE(client.get(), 0);
    const TcpEnd clientEnd = EndOf(client.get());
    // Each call reads the table afresh, so the checks after accept4 see the row as it is then.
    const auto serverEnd = [&] {
        return FindTcpSocket({LOOPBACK, port}, clientEnd, TcpState::Established);
    };
    ASSERT_TRUE(serverEnd());
    EXPECT_EQ(serverEnd()->inode, 0u);

    const test::Fd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.get(), 0);
    ASSERT_TRUE(serverEnd());
    EXPECT_EQ(serverEnd()->inode, InodeOf(accepted.get()));
}

// What the launcher's release check rests on. Another user's program needs
// a second user, which only root can become.
TEST_F(TcpSocketTable, AnswersTheUserWhoOpenedTheSocket) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can open a socket as another user";
    constexpr uid_t NOBODY = 65534;
    // toParent carries the child's end to the parent; closing release, the write end of toChild,
    // gives the child's blocking read an end of file and lets it exit.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe2(toParent, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    const test::Fd fromChild(toParent[0]);
    test::Fd childWrites(toParent[1]);
    test::Fd childReads(toChild[0]);
    test::Fd release(toChild[1]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a test process. It waits for
        // the parent to close `release`, so it must not hold that end itself.
        ::close(release.get());
        // The uid changes before the socket is opened, so the kernel records NOBODY as the
        // socket's user; exit status 1 marks a failed switch.
        if (::setuid(NOBODY) != 0)
            ::_exit(1);
        const test::Fd connection = ConnectTo(port);
        const TcpEnd end = EndOf(connection.get());
        // The TcpEnd goes over the pipe as raw bytes; parent and child share one program image, so
        // the layout matches. Exit status 2 marks a failed connect or write.
        if (connection.get() < 0 || ::write(childWrites.get(), &end, sizeof end) != sizeof end)
            ::_exit(2);
        char ignored = 0;
        // Blocking here keeps the connection open while the parent looks it up.
        [[maybe_unused]] const auto read = ::read(childReads.get(), &ignored, 1);
        ::_exit(0);
    }
    // Without the parent's copies, a child that ends early ends the read.
    childWrites.Reset();
    childReads.Reset();
    TcpEnd childEnd{};
    const bool told = ::read(fromChild.get(), &childEnd, sizeof childEnd) == sizeof childEnd;
    // The lookup happens before release is closed, while the child still holds its connection.
    const auto found =
        told ? FindTcpSocket(childEnd, {LOOPBACK, port}, TcpState::Established) : std::nullopt;
    // Closing release lets the child exit, and waitpid reaps it before any ASSERT can return early
    // from the test.
    release.Reset();
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(told) << "child status " << status;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uid, NOBODY);
}

}  // namespace
}  // namespace zorva
