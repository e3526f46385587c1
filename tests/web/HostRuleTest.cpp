/*
 * Checks the rules for the HTTP Host and Origin headers. IsAllowedHost accepts IPv4 and bracketed
 * IPv6 literals and the names in a given list, each with an optional port. IsSameOrigin compares
 * an Origin header against the Host.
 */
#include "web/HostRule.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// The list is lowercase, and matching against it ignores case, as MusikPC shows.
const std::vector<std::string> OWN{"localhost", "musikpc", "musikpc.local", "musikpc.fritz.box"};

TEST(HostRule, OnlyAddressesAndThisPcsNamesAreServed) {
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"192.168.1.20:4053", true},
        {"192.168.1.20", true},
        {"127.0.0.1:4053", true},
        {"[::1]:4053", true},
        {"[fe80::1]", true},
        {"MusikPC:4053", true},
        {"musikpc.local:4053", true},
        {"localhost:4053", true},
        // Another site's name pointed at this PC.
        {"evil.example:4053", false},
        {"musikpc.evil.example", false},
        {"192.168.1.20.nip.io:4053", false},
        {"", false},
        {":4053", false},
        {"192.168.1.20:", false},
        {"192.168.1.20:70000", false},
        {"192.168.1.20:40x3", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[evil.example]:4053", false},
        {"::1", false},  // IPv6 only in brackets
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"0x7f.1", false},
    };
    // Also rejected: an empty host or port, ports above 65535 or with letters, broken brackets, a
    // name inside brackets, unbracketed IPv6, IPv4 with other than four parts, and hex parts.
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedHost(c.host, OWN), c.allowed) << c.host;
}

TEST(HostRule, OnlyTheDoorsOwnPageMayOpenASocket) {
    // Only http with the exact host and port passes, with scheme and name compared case-blind.
    // https, another port, "null" or an empty origin all fail.
    EXPECT_TRUE(IsSameOrigin("http://192.168.1.20:4053", "192.168.1.20:4053"));
    EXPECT_TRUE(IsSameOrigin("HTTP://MusikPC:4053", "musikpc:4053"));
    EXPECT_FALSE(IsSameOrigin("http://evil.example", "192.168.1.20:4053"));
    EXPECT_FALSE(IsSameOrigin("http://192.168.1.20:4054", "192.168.1.20:4053"));
    EXPECT_FALSE(IsSameOrigin("https://192.168.1.20:4053", "192.168.1.20:4053"));
    EXPECT_FALSE(IsSameOrigin("null", "192.168.1.20:4053"));
    EXPECT_FALSE(IsSameOrigin("", "192.168.1.20:4053"));
    EXPECT_FALSE(IsSameOrigin("http://", ""));
}

TEST(HostRule, OwnNamesHoldLocalhostAndTheHostName) {
    const std::vector<std::string> names = OwnHostNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "localhost");
    for (const std::string& name : names)
        EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
}

}  // namespace
}  // namespace zorva
