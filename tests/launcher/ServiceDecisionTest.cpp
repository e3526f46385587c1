/*
 * Checks the launcher's two decisions about a connected peer: which rights its address, admission
 * and owner give it, and what each command header then leads to. Each test walks a table of cases
 * and names the failing case in hex. In the first table, a port release is granted only to a
 * loopback peer owned by the same user, and starting the player follows admission alone. A peer
 * with neither right is not served. In the second table, any payload length decides before the
 * code does, and the rights then pick the action for a known code.
 */
#include "launcher/ServiceDecision.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace zorva {
namespace {

// Converts a host-order value to network byte order, the order RightsOf and IsLoopbackAddress are
// given here; 0x7F000001 thus reaches them as the bytes 127, 0, 0, 1.
std::uint32_t Address(std::uint32_t hostOrder) {
    return htonl(hostOrder);
}

TEST(ServiceDecision, OnlyOwnLoopbackPeersMayReleaseAndOnlyAdmittedOnesStart) {
    // One row per peer: its address in host order, what the caller learnt about it, and the
    // expected loopback verdict, release right and served verdict.
    struct Case {
        std::uint32_t address;
        bool admitted;
        bool ownUser;
        bool loopback;
        bool release;
        bool served;
    };
    const Case cases[] = {
        {0x7F000001, false, true, true, true, true},      // 127.0.0.1: the plug-in
        {0x7FFFFFFE, false, true, true, true, true},      // 127.255.255.254
        {0x7F000001, false, false, true, false, false},   // another user's program
        {0x7F000001, true, false, true, false, true},     // ... that may start the player
        {0xC0A80007, true, false, false, false, true},    // 192.168.0.7, the allowed handheld
        {0xC0A80007, true, true, false, false, true},     // owner is only known for loopback
        {0xC0A80008, false, false, false, false, false},  // anyone else is closed at once
        {0x80000001, false, true, false, false, false},   // 128.0.0.1 is no loopback
        {0x00000000, false, false, false, false, false},
    };
    // Start rights are expected to equal the admitted flag in every row, so the table has no
    // column of its own for them.
    for (const auto& c : cases) {
        const PeerRights rights = RightsOf(Address(c.address), c.admitted, c.ownUser);
        EXPECT_EQ(IsLoopbackAddress(Address(c.address)), c.loopback) << std::hex << c.address;
        EXPECT_EQ(rights.mayReleasePort, c.release) << std::hex << c.address;
        EXPECT_EQ(rights.mayStartPlayer, c.admitted) << std::hex << c.address;
        // A peer is served when it holds at least one right; the last two rows hold none and are
        // closed at once.
        EXPECT_EQ(ShouldServe(rights), c.served) << std::hex << c.address;
    }
}

TEST(ServiceDecision, HeadersByCodeLengthAndRights) {
    // PeerRights lists the release right first and the start right second, so the plug-in may only
    // release and the handheld may only start.
    const PeerRights both{true, true};
    const PeerRights plugin{true, false};
    const PeerRights handheld{false, true};
    struct Case {
        std::uint16_t code;
        std::uint16_t length;
        PeerRights rights;
        HeaderAction action;
    };
    const Case cases[] = {
        {CMD_START_PLAYER, 0, both, HeaderAction::StartPlayer},
        {CMD_RELEASE_PORT, 0, both, HeaderAction::ReleasePort},
        {CMD_START_PLAYER, 0, handheld, HeaderAction::StartPlayer},
        {CMD_RELEASE_PORT, 0, plugin, HeaderAction::ReleasePort},
        // A peer that fails the plug-in's check is closed without a start.
        {CMD_START_PLAYER, 0, plugin, HeaderAction::Close},
        // A release from another machine is ignored.
        {CMD_RELEASE_PORT, 0, handheld, HeaderAction::Ignore},
        {CMD_PLAY, 0, both, HeaderAction::Ignore},
        {0xFFFF, 0, both, HeaderAction::Ignore},
        {CMD_START_PLAYER, 1, both, HeaderAction::ReadAndDrop},
        {CMD_RELEASE_PORT, 512, both, HeaderAction::ReadAndDrop},
        {CMD_START_PLAYER, 513, both, HeaderAction::Close},
        {0x1234, 0xFFFF, handheld, HeaderAction::Close},
    };
    // Zero-length headers act by code and rights; lengths 1 to 512 are read and dropped whatever
    // the code; 513 and above close the connection, even for an unknown code such as 0x1234.
    for (const auto& c : cases)
        EXPECT_EQ(DecideHeaderAction({c.code, c.length}, c.rights), c.action)
            << std::hex << c.code << " length " << std::dec << c.length;
}

}  // namespace
}  // namespace zorva
