// The owner of a loopback peer, from tables as the kernel writes them and
// from the real ones for a connection of this test.

#include "launcher/LoopbackPeerOwner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/CNetSocket.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// 127.0.0.1:50000 -> :4052 of user 1000, its accepted end of user 0, a
// listener on 4052, and the same peer port towards another server port.
constexpr std::string_view TCP =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n"
    "   0: 00000000:0FD4 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
    "0 1117 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:0FD4 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        "
    "0 1120 1 0000000000000000 20 0 0 10 -1\n"
    "   2: 0100007F:C350 0100007F:0FD4 01 00000000:00000000 00:00000000 00000000  1000        "
    "0 1119 2 0000000000000000 20 0 0 10 -1\n"
    "   3: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        "
    "0 1121 2 0000000000000000 20 0 0 10 -1\n";

constexpr std::string_view TCP6 =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000200007F:C351 0000000000000000FFFF00000100007F:0FD4 01 "
    "00000000:00000000 00:00000000 00000000  1002        0 161122 2 0 20 0 0 10 -1\n"
    "   1: 00000000000000000000000001000000:C352 00000000000000000000000001000000:0FD4 01 "
    "00000000:00000000 00:00000000 00000000  1003        0 161123 2 0 20 0 0 10 -1\n";

TEST(LoopbackPeerOwner, FindsThePeersOwnSocketInEitherTable) {
    const std::uint32_t first = htonl(0x7F000001);
    const std::uint32_t second = htonl(0x7F000002);
    const struct {
        const char* what;
        std::string_view table;
        TcpPeer peer;
        std::uint16_t serverPort;
        std::optional<std::uint32_t> owner;
    } cases[] = {
        {"the peer's end, not ours", TCP, {first, 50000}, 4052, 1000},
        {"the same port towards another server", TCP, {first, 50000}, 8080, 1001},
        {"no such peer", TCP, {first, 50001}, 4052, std::nullopt},
        {"another address", TCP, {second, 50000}, 4052, std::nullopt},
        {"IPv4-mapped in tcp6", TCP6, {second, 50001}, 4052, 1002},
        {"a true IPv6 peer is not IPv4", TCP6, {htonl(1), 50002}, 4052, std::nullopt},
        {"garbage", "1: zz:zz yy:yy 01 x x x nobody\n\n", {first, 50000}, 4052, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSocketOwner(c.table, c.peer, c.serverPort), c.owner) << c.what;
    }
}

TEST(LoopbackPeerOwner, AConnectionOfThisProcessIsOurs) {
    CNetSocket listener;
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(listener.Listen(port));
    test::LoopbackPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    CNetSocket accepted;
    accepted.Attach(listener.Accept());
    std::uint32_t address = 0;
    std::uint16_t peerPort = 0;
    ASSERT_TRUE(accepted.PeerAddress(address, peerPort));

    EXPECT_TRUE(IsPeerOfThisUser({address, peerPort}, port));
    EXPECT_FALSE(IsPeerOfThisUser({address, static_cast<std::uint16_t>(peerPort + 1)}, port));
}

}  // namespace
}  // namespace zorva
