// The kernel's socket tables: rows as the kernel writes them, and the real
// tables for connections of this test.

#include "common/SocketTable.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "common/CNetSocket.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// A listener on 4052, a connection from 127.0.0.1:50000 waiting in its
// accept queue (inode 0), and an IPv4 peer on an IPv6 socket.
constexpr std::string_view TABLE =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n"
    "   0: 00000000:0FD4 00000000:0000 0A 00000000:00000001 00:00000000 00000000  1000        "
    "0 1117 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:0FD4 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        "
    "0 0 3 0000000000000000 20 0 0 10 -1\n"
    "   2: 0000000000000000FFFF00000200007F:C351 0000000000000000FFFF00000100007F:0FD4 01 "
    "00000000:00000000 00:00000000 00000000  1002        0 161122 2 0 20 0 0 10 -1\n"
    "   3: 00000000000000000000000001000000:C352 00000000000000000000000001000000:0FD4 01 "
    "00000000:00000000 00:00000000 00000000  1003        0 161123 2 0 20 0 0 10 -1\n"
    "   4: garbage\n";

TEST(SocketTable, ReadsBothEndsTheUserAndTheInodeOfEveryIpv4Row) {
    const std::vector<SocketRow> rows = ParseSocketTable(TABLE);
    ASSERT_EQ(rows.size(), 3u) << "the heading, an IPv6 row and garbage are left out";
    EXPECT_EQ(rows[0].localAddress, 0u);
    EXPECT_EQ(rows[0].localPort, 4052);
    EXPECT_EQ(rows[0].uid, 1000u);
    EXPECT_EQ(rows[0].inode, 1117u);
    EXPECT_EQ(rows[1].localAddress, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(rows[1].remotePort, 50000);
    EXPECT_EQ(rows[1].inode, 0u);
    EXPECT_EQ(rows[2].localAddress, htonl(0x7F000002));
    EXPECT_EQ(rows[2].remoteAddress, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(rows[2].localPort, 50001);
    EXPECT_EQ(rows[2].inode, 161122u);
}

// What the plug-in tells a busy launcher by: the listener's end of a
// connection has no inode until the listener accepts it.
TEST(SocketTable, AConnectionWaitingInTheAcceptQueueHasNoInodeYet) {
    const std::uint16_t port = test::FreeTcpPort();
    CNetSocket listener;
    ASSERT_TRUE(listener.Listen(port));
    CNetSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port, NO_TIMEOUT, IPPROTO_TCP_NUMBER));
    const auto serverEnd = [&]() -> std::optional<SocketRow> {
        for (const SocketRow& row : ReadSocketTables()) {
            if (row.localPort == port && row.remotePort == client.LocalPort())
                return row;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(serverEnd());
    EXPECT_EQ(serverEnd()->inode, 0u);

    CNetSocket accepted;
    accepted.Attach(listener.Accept());
    ASSERT_TRUE(serverEnd());
    EXPECT_NE(serverEnd()->inode, 0u);
}

}  // namespace
}  // namespace zorva
