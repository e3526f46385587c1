/*
 * Tests the Wake-on-LAN path: the hex parser, the MAC text check, building the magic packet, and
 * WakeOnLanSender. The sender reads the stored address from an isolated settings store and sends a
 * datagram to a UdpReceiver on loopback. If no usable address is stored, it shows a note through
 * the ScriptedPrompter instead. Expected() builds the packet a test expects, so a test can compare
 * the whole datagram.
 */
#include "client/core/WakeOnLan.h"

#include <gtest/gtest.h>

#include "client/core/ClientMessages.h"
#include "client/core/ConnectionSettings.h"
#include "common/CSettingsKey.h"
#include "tests/client/core/ConnectionFixture.h"

namespace zorva::test {
namespace {

// The table follows strtol in base 16: leading blanks and a sign are allowed, and parsing stops at
// the first character that is not hex, so "2-" gives 2. Text with no digits gives 0, and per the
// table "FFF" also gives 0.
TEST(ParseHexByte, FollowsStrtolRules) {
    const struct {
        std::u16string text;
        std::int32_t value;
    } cases[] = {
        {u"00", 0},  {u"F0", 0xF0}, {u"f3", 0xF3}, {u"d1", 0xD1}, {u"7", 7},    {u"-F", -15},
        {u"-2", -2}, {u"0-", 0},    {u"2-", 2},    {u" F", 15},   {u"+a", 10},  {u"zz", 0},
        {u"g1", 0},  {u"", 0},      {u"FFF", 0},   {u"0x", 0},    {u"\tC", 12}, {u"1:", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHexByte(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    }
}

// Only the length 17 and colons at every third place count. Hex digits are not checked, so "zz"
// pairs pass.
TEST(IsValidMacText, LooksOnlyAtLengthAndColons) {
    EXPECT_TRUE(IsValidMacText(u"00:F0:C3:22:f3:d1"));
    EXPECT_TRUE(IsValidMacText(u"zz:zz:zz:zz:zz:zz"));
    EXPECT_FALSE(IsValidMacText(u"00-F0-C3-22-F3-D1"));
    EXPECT_FALSE(IsValidMacText(u"00:F0:C3:22:f3d1x"));   // colon missing
    EXPECT_FALSE(IsValidMacText(u"00:F0:C3:22:f3:d"));    // 16
    EXPECT_FALSE(IsValidMacText(u"00:F0:C3:22:f3:d1:"));  // 18
    EXPECT_FALSE(IsValidMacText(u""));
}

// Six 0xFF bytes, then the MAC repeated 16 times: 6 + 16 * 6 = 102 bytes.
Bytes Expected(std::initializer_list<std::uint8_t> mac) {
    Bytes bytes(6, 0xFF);
    for (int i = 0; i < 16; ++i) {
        bytes.insert(bytes.end(), mac);
    }
    return bytes;
}

// Both the 16-character and the 18-character text are refused, so the length must be exactly 17.
TEST(BuildMagicPacket, NeedsSeventeenCharacters) {
    EXPECT_FALSE(BuildMagicPacket(u"00:F0:C3:22:f3:d"));
    EXPECT_FALSE(BuildMagicPacket(u"00:F0:C3:22:f3:d1:"));
    EXPECT_FALSE(BuildMagicPacket(u""));
    // Only colons: every pair is empty.
    const auto colons = BuildMagicPacket(u":::::::::::::::::");
    ASSERT_TRUE(colons);
    EXPECT_EQ(Bytes(colons->begin(), colons->end()), Expected({0, 0, 0, 0, 0, 0}));
}

class WakeOnLanSend : public ::testing::Test {
protected:
    // Writes RemoteMAC where the sender reads it, so each case changes only the stored address.
    void StoreMac(const std::u16string& mac) {
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        key.WriteString(u"RemoteMAC", mac);
    }

    IsolatedEnvironment environment;
    UdpReceiver udp;
    ScriptedPrompter prompter;
    // Declared after udp and prompter, so both exist before the sender is built from them.
    WakeOnLanSender sender{prompter, udp.Destination()};
};

TEST_F(WakeOnLanSend, SendsTheMagicPacketForTheStoredAddress) {
    // In the second case a negative pair is cut to one byte: "-F" is -15, which becomes 0xF1, and
    // "-2" becomes 0xFE. Invalid hex gives zeros rather than an error.
    const struct {
        std::u16string mac;
        Bytes packet;
    } cases[] = {
        {u"00:F0:C3:22:f3:d1", Expected({0x00, 0xF0, 0xC3, 0x22, 0xF3, 0xD1})},
        // Passes the length test; pairs 00, -F, 0-, C3, -2, 2- once colons are gone.
        {u"00-F0-C3-22-F3-D1", Expected({0x00, 0xF1, 0x00, 0xC3, 0xFE, 0x02})},
        {u"zz:zz:zz:zz:zz:zz", Expected({0, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        StoreMac(c.mac);
        sender.SendWakeOnLan();
        const auto datagram = udp.Receive();
        ASSERT_TRUE(datagram) << std::string(c.mac.begin(), c.mac.end());
        EXPECT_EQ(*datagram, c.packet) << std::string(c.mac.begin(), c.mac.end());
    }
    // None of the addresses that pass the length test shows a note.
    EXPECT_TRUE(prompter.Texts().empty());
}

TEST_F(WakeOnLanSend, WithoutUsableAddressNotesAndSendsNothing) {
    for (const std::u16string mac : {u"", u"00:F0:C3:22:f3:d", u"00:F0:C3:22:f3:d1:"}) {
        StoreMac(mac);
        sender.SendWakeOnLan();
    }
    // One note for each of the three unusable addresses, each time with the same text, caption, OK
    // button and information icon.
    const auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 3u);
    for (const auto& prompt : prompts) {
        EXPECT_EQ(prompt.text, MSG_WOL_NOT_CONFIGURED);
        EXPECT_EQ(prompt.caption, "Zorva");
        EXPECT_EQ(prompt.buttons, PromptButtons::Ok);
        EXPECT_EQ(prompt.icon, PromptIcon::Information);
    }
    // The first datagram to arrive is the one sent after the notes.
    StoreMac(u"01:02:03:04:05:06");
    sender.SendWakeOnLan();
    const auto datagram = udp.Receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(*datagram, Expected({1, 2, 3, 4, 5, 6}));
}

// With nothing ever written under RemoteMAC, the sender treats the address as not configured and
// shows the same note.
TEST(WakeOnLanSettingsMissing, ANeverWrittenStoreCountsAsNotConfigured) {
    IsolatedEnvironment environment;
    ScriptedPrompter prompter;
    UdpReceiver udp;
    WakeOnLanSender(prompter, udp.Destination()).SendWakeOnLan();
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{MSG_WOL_NOT_CONFIGURED});
}

}  // namespace
}  // namespace zorva::test
