// The owner of a loopback peer, for a real connection of this test.

#include "launcher/LoopbackPeerOwner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/CNetSocket.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Both ends of a real connection live in this process, so the check must claim it; the same
// address one port off must not match, so the match is on the exact peer end, not only the
// machine.
TEST(LoopbackPeerOwner, AConnectionOfThisProcessIsOurs) {
    CNetSocket listener;
    const std::uint16_t port = test::FreeTcpPort();
    ASSERT_TRUE(listener.Listen(port));
    test::LoopbackPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    CNetSocket accepted;
    // accepted takes over the descriptor the listener's Accept returns.
    accepted.Attach(listener.Accept());
    TcpEnd peerEnd;
    TcpEnd serverEnd;
    // Addresses come back in network order, ports as numbers; the server end's port must be the
    // one listened on.
    ASSERT_TRUE(accepted.PeerAddress(peerEnd.addressNetworkOrder, peerEnd.port));
    ASSERT_TRUE(accepted.LocalAddress(serverEnd.addressNetworkOrder, serverEnd.port));
    EXPECT_EQ(serverEnd.port, port);

    EXPECT_TRUE(IsPeerOfThisUser(peerEnd, serverEnd));
    EXPECT_FALSE(IsPeerOfThisUser(
        {peerEnd.addressNetworkOrder, static_cast<std::uint16_t>(peerEnd.port + 1)}, serverEnd));
}

}  // namespace
}  // namespace zorva
