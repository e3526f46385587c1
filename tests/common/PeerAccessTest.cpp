/*
 * Checks how a connecting peer is judged. Addresses pass between dotted text and network order
 * under inet_addr's rules, and ResolvePeerName keeps a reverse-lookup name only when a forward
 * lookup of that name returns the same address. IsPeerAdmitted then matches the allowed host, and
 * ReadServerSettings picks the port and host from the settings key. TableLookup stands in for the
 * resolver with two maps and counts every call, so a test can prove no lookup happened; Admitted
 * chains the steps in the order the server uses.
 */
#include "common/PeerAccess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>

#include "common/CSettingsKey.h"
#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// inet_addr yields network byte order, which is the order every function under test takes and
// returns.
std::uint32_t Address(const char* dotted) {
    return ::inet_addr(dotted);
}

// Names from a table, so no test depends on the machine's resolver.
struct TableLookup final : NameLookup {
    std::optional<std::string> ReverseLookup(std::uint32_t address) override {
        ++calls;
        const auto found = reverse.find(address);
        return found == reverse.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<std::uint32_t> ForwardLookup(const std::string& name) override {
        ++calls;
        const auto found = forward.find(name);
        return found == forward.end() ? std::vector<std::uint32_t>{} : found->second;
    }
    std::map<std::uint32_t, std::string> reverse;
    std::map<std::string, std::vector<std::uint32_t>> forward;
    int calls = 0;
};

TEST(FormatDottedAddress, FirstNetworkByteFirstAndEmptyForZero) {
    EXPECT_EQ(FormatDottedAddress(Address("192.168.0.5")), "192.168.0.5");
    EXPECT_EQ(FormatDottedAddress(Address("127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(FormatDottedAddress(0xFFFFFFFFu), "255.255.255.255");
    EXPECT_EQ(FormatDottedAddress(0), "");
}

TEST(IsDottedAddress, FollowsInetAddr) {
    const std::pair<const char*, bool> rows[] = {
        {"192.168.0.5", true},
        {"10.1", true},
        {"127", true},
        {"0x7f.1", true},
        {"010.0.0.1", true},
        {"1.2.3.4 trailing", true},
        {"255.255.255.255", false},  // inet_addr's error value
        {"", false},
        {"pocket", false},
        {"256.1.1.1", false},
        {"1.2.3.4.5", false},
        {" 1.2.3.4", false},
        {".0.0.1", false},
    };
    for (const auto& [text, isAddress] : rows)
        EXPECT_EQ(IsDottedAddress(text), isAddress) << '"' << text << '"';
    EXPECT_FALSE(IsDottedAddress(std::string_view("1.2.3.4\0x", 9))) << "embedded zero";
    EXPECT_EQ(ParseDottedAddress("10.1"), Address("10.0.0.1"));
}

TEST(ResolvePeerName, OnlyAForwardConfirmedNameReplacesTheAddress) {
    TableLookup lookup;
    lookup.reverse[Address("192.168.0.7")] = "MyPocketPC.lan";
    lookup.forward["MyPocketPC.lan"] = {Address("192.168.0.99"), Address("192.168.0.7")};
    lookup.reverse[Address("192.168.0.8")] = "bank.example";  // claimed, not confirmed
    lookup.forward["bank.example"] = {Address("203.0.113.1")};
    lookup.reverse[Address("192.168.0.9")] = "nowhere.lan";  // does not resolve at all

    EXPECT_EQ(ResolvePeerName("192.168.0.7", lookup), "MyPocketPC.lan");
    EXPECT_EQ(ResolvePeerName("192.168.0.8", lookup), "192.168.0.8");
    EXPECT_EQ(ResolvePeerName("192.168.0.9", lookup), "192.168.0.9");
    EXPECT_EQ(ResolvePeerName("192.168.0.10", lookup), "192.168.0.10");  // no name

    const int before = lookup.calls;
    for (const char* unchanged : {"", "0.0.0.0", "pocket", "255.255.255.255"})
        EXPECT_EQ(ResolvePeerName(unchanged, lookup), unchanged);
    EXPECT_EQ(lookup.calls, before) << "looked up something that is no address";
}

TEST(ResolvePeerName, SystemLookupKeepsNetworkByteOrder) {
    EXPECT_EQ(SystemNameLookup().ForwardLookup("127.0.0.1"),
              std::vector<std::uint32_t>{Address("127.0.0.1")});
}

// The whole check as the server makes it: address, confirmed name, rule.
bool Admitted(const std::string& allowedHost, const char* peer, TableLookup& lookup) {
    // The allowed host and the resolved name are both lower-cased before the comparison, which is
    // why "POCKET" admits 192.168.0.7.
    const std::string dotted = FormatDottedAddress(Address(peer));
    return IsPeerAdmitted(LowerAnsi(allowedHost), dotted,
                          LowerAnsi(ResolvePeerName(dotted, lookup)));
}

TEST(IsPeerAdmitted, AddressesMatchExactlyNamesBySubstring) {
    TableLookup lookup;
    lookup.reverse[Address("192.168.0.7")] = "MyPocketPC.lan";
    lookup.forward["MyPocketPC.lan"] = {Address("192.168.0.7")};
    lookup.reverse[Address("192.168.0.8")] = "pocket-liar.lan";  // unconfirmed
    lookup.reverse[Address("10.0.0.1")] = "ten.lan";
    lookup.forward["ten.lan"] = {Address("10.0.0.1")};
    lookup.reverse[Address("192.168.0.20")] = "x.255.255.255.255.lan";
    lookup.forward["x.255.255.255.255.lan"] = {Address("192.168.0.20")};

    struct Row {
        const char* allowed;
        const char* peer;
        bool admitted;
    };
    const Row rows[] = {
        {"192.168.0.5", "192.168.0.5", true},
        {"192.168.0.5", "192.168.0.50", false},  // not a prefix match
        {"192.168.0.50", "192.168.0.5", false},
        {"pocket", "192.168.0.7", true},
        {"POCKET", "192.168.0.7", true},
        {"mypocketpc.lan", "192.168.0.7", true},
        {"pocket", "192.168.0.8", false},  // the claimed name does not count
        {"pocket", "192.168.0.9", false},  // no name: its address never contains it
        {"10.1", "10.0.0.1", false},       // an address, and no dotted text equals it
        {"ten", "10.0.0.1", true},
        {"255.255.255.255", "192.168.0.20", true},  // a name, compared as a substring
        {"255.255.255.255", "192.168.0.7", false},
        {".0.7", "192.168.0.9", false},
        {".168.0.", "192.168.0.9", true},  // not an address: the dotted text contains it
        {"", "192.168.0.7", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Admitted(row.allowed, row.peer, lookup), row.admitted)
            << row.allowed << " vs " << row.peer;
}

class ReadServerSettingsTest : public ::testing::Test {
protected:
    // A fresh key object is made for each call and pointed at ZORVA_KEY_PATH; each test runs
    // inside its own IsolatedEnvironment.
    static CSettingsKey Key() {
        CSettingsKey key;
        key.SetKeyPath(ZORVA_KEY_PATH);
        return key;
    }
    test::IsolatedEnvironment isolated;
};

// With ActiveSyncModeOff absent, the port is 4052 whatever ServerPort says, and the allowed host
// is the machine name passed in, lower-cased. An empty name gives an empty host.
TEST_F(ReadServerSettingsTest, ActiveSyncModeIgnoresPortAndHost) {
    Key().WriteDword("ServerPort", 5000);
    Key().WriteString("RemoteHost", "pocket");
    const ServerSettings settings = ReadServerSettings("OFFICE-PC");
    EXPECT_EQ(settings.serverPort, 4052);
    EXPECT_EQ(settings.allowedHost, "office-pc");
    EXPECT_EQ(ReadConfiguredServerPort(), 5000) << "the launcher's port stays ServerPort";
    EXPECT_EQ(ReadServerSettings("").allowedHost, "");
}

TEST_F(ReadServerSettingsTest, TcpIpModeTakesPortAndLowerCasedHost) {
    // Any non-zero ActiveSyncModeOff selects TCP/IP mode, where ServerPort and RemoteHost apply.
    Key().WriteDword("ActiveSyncModeOff", 1);
    Key().WriteDword("ServerPort", 5000);
    Key().WriteString("RemoteHost", "My-Pocket");
    const ServerSettings settings = ReadServerSettings("OFFICE-PC");
    EXPECT_EQ(settings.serverPort, 5000);
    EXPECT_EQ(settings.allowedHost, "my-pocket");
}

TEST_F(ReadServerSettingsTest, DefaultsAndMistypedValues) {
    EXPECT_EQ(ReadConfiguredServerPort(), 4052);
    EXPECT_EQ(ReadServerSettings("PC").serverPort, 4052);
    Key().WriteDword("ActiveSyncModeOff", 7);  // any non-zero value is TCP/IP mode
    EXPECT_EQ(ReadServerSettings("PC").allowedHost, "") << "RemoteHost missing: nobody served";

    Key().WriteDword("ServerPort", 5000);
    Key().WriteString("RemoteHost", "pocket");
    // Stored as text, ActiveSyncModeOff reads as absent, so the ActiveSync rules return: port
    // 4052, and the machine name "PC" becomes "pc".
    Key().WriteString("ActiveSyncModeOff", "1");  // text, not a number: counts as missing
    const ServerSettings settings = ReadServerSettings("PC");
    EXPECT_EQ(settings.serverPort, 4052);
    EXPECT_EQ(settings.allowedHost, "pc");
}

}  // namespace
}  // namespace zorva
