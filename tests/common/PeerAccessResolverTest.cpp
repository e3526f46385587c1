// The system lookup's child process, run against a stand-in for getent, so
// no test depends on the machine's resolver or sends a query anywhere.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <future>

#include "common/PeerAccess.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;
using test::WaitUntil;

std::uint32_t Address(const char* dotted) {
    return ::inet_addr(dotted);
}

// Answers by the key (the third argument, after the database and "--"),
// and leaves its arguments and process id beside itself.
constexpr const char* RESOLVER_SCRIPT = R"(#!/bin/sh
here=$(dirname "$0")
echo $$ > "$here/pid"
printf '%s\n' "$@" > "$here/args"
case "$3" in
10.0.0.5) printf '10.0.0.5\tpocket.lan  pocket\n' ;;
10.0.0.7) printf '10.0.0.7\n' ;;
10.0.0.8) printf '10.0.0.8 late.lan\n'; exit 1 ;;
10.0.0.9) exec sleep 600 ;;
-pocket) printf '10.0.0.5        STREAM -pocket\n10.0.0.5        DGRAM  \n10.0.0.6        STREAM\nno-address here\n' ;;
mapped) printf '::ffff:10.0.0.5 STREAM mapped\n::1             STREAM\nfe80::1         STREAM\n' ;;
*) exit 2 ;;
esac
)";

class FakeResolver {
public:
    FakeResolver() {
        test::WriteFile(Program(), RESOLVER_SCRIPT);
        ::chmod(Program().c_str(), 0700);
    }
    std::string Program() const { return dir_.File("getent"); }
    std::string Arguments() const { return ReadFile(dir_.File("args")); }
    bool Ran() const { return std::filesystem::exists(dir_.File("pid")); }
    void Forget() const {
        std::filesystem::remove(dir_.File("pid"));
        std::filesystem::remove(dir_.File("args"));
    }
    // The last run's process is gone, reaped and not a zombie.
    bool ChildGone() const {
        const pid_t pid = std::stoi(ReadFile(dir_.File("pid")));
        return ::kill(pid, 0) != 0 && errno == ESRCH;
    }

private:
    test::TempDir dir_;
};

TEST(ResolverLookup, ReadsTheOfficialNameAndEveryAddressAndPassesTheKeyAfterDashes) {
    FakeResolver resolver;
    ResolverLookup lookup(10s, resolver.Program());

    EXPECT_EQ(lookup.ReverseLookup(Address("10.0.0.5")), "pocket.lan");
    EXPECT_EQ(resolver.Arguments(), "hosts\n--\n10.0.0.5\n");

    // A name from the network that looks like an option is still the key.
    EXPECT_EQ(lookup.ForwardLookup("-pocket"),
              (std::vector<std::uint32_t>{Address("10.0.0.5"), Address("10.0.0.6")}));
    EXPECT_EQ(resolver.Arguments(), "ahosts\n--\n-pocket\n");
    // Where the machine counts only IPv6, IPv4 addresses come mapped.
    EXPECT_EQ(lookup.ForwardLookup("mapped"), (std::vector<std::uint32_t>{Address("10.0.0.5")}));
}

TEST(ResolverLookup, NoAnswerAFailureOrAMissingProgramLeaveThePeerUnresolved) {
    FakeResolver resolver;
    ResolverLookup lookup(10s, resolver.Program());
    EXPECT_EQ(lookup.ReverseLookup(Address("10.0.0.6")), std::nullopt);  // not found
    EXPECT_EQ(lookup.ReverseLookup(Address("10.0.0.7")), std::nullopt);  // no name given
    EXPECT_EQ(lookup.ReverseLookup(Address("10.0.0.8")), std::nullopt);  // output, then failure
    EXPECT_TRUE(lookup.ForwardLookup("nobody").empty());
    EXPECT_TRUE(lookup.ForwardLookup("").empty());

    ResolverLookup missing(10s, resolver.Program() + "-missing");
    EXPECT_EQ(missing.ReverseLookup(Address("10.0.0.5")), std::nullopt);
}

TEST(ResolverLookup, AResolverThatDoesNotAnswerIsEndedAtTheLimit) {
    FakeResolver resolver;
    ResolverLookup lookup(300ms, resolver.Program());
    auto answer =
        std::async(std::launch::async, [&] { return lookup.ReverseLookup(Address("10.0.0.9")); });
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "waited for the resolver";
    EXPECT_EQ(answer.get(), std::nullopt);
    EXPECT_TRUE(resolver.ChildGone());
}

TEST(ResolverLookup, CancelEndsALookupInProgressAndLaterOnesUntilResumed) {
    FakeResolver resolver;
    ResolverLookup lookup(10min, resolver.Program());
    auto answer =
        std::async(std::launch::async, [&] { return lookup.ReverseLookup(Address("10.0.0.9")); });
    ASSERT_TRUE(WaitUntil([&] { return resolver.Ran(); }));
    lookup.Cancel();
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "the cancel was not heard";
    EXPECT_EQ(answer.get(), std::nullopt);
    EXPECT_TRUE(resolver.ChildGone());

    resolver.Forget();
    EXPECT_EQ(lookup.ReverseLookup(Address("10.0.0.5")), std::nullopt);
    EXPECT_FALSE(resolver.Ran()) << "a cancelled lookup still asked the resolver";

    lookup.Resume();
    EXPECT_EQ(lookup.ReverseLookup(Address("10.0.0.5")), "pocket.lan");
}

// On a machine whose only IPv4 address is 127.0.0.1 (a network namespace of
// the test's own with nothing but its loopback up), the real getent still
// confirms a name that the hosts file gives that address.
TEST(ResolverLookup, ANameIsConfirmedOnAMachineWithOnlyTheLoopbackAddress) {
    test::TempDir dir;
    const std::string wrapper = dir.File("getent-loopback-only");
    test::WriteFile(wrapper, R"(#!/bin/sh
exec unshare --net sh -c 'ip link set lo up && exec /usr/bin/getent "$@"' sh "$@"
)");
    ::chmod(wrapper.c_str(), 0700);
    {
        ResolverLookup probe(10s, wrapper);
        ASSERT_TRUE(probe.ReverseLookup(Address("127.0.0.1")))
            << "no network namespace of our own (unshare, ip; as root)";
    }
    ResolverLookup lookup(10s, wrapper);
    EXPECT_EQ(lookup.ForwardLookup("localhost"),
              (std::vector<std::uint32_t>{Address("127.0.0.1")}));
}

TEST(ResolverLookup, TheSystemResolverConfirmsTheLoopbackName) {
    // Whatever the machine calls 127.0.0.1, its name leads back there.
    ResolverLookup lookup;
    const auto name = lookup.ReverseLookup(Address("127.0.0.1"));
    ASSERT_TRUE(name);
    const auto addresses = lookup.ForwardLookup(*name);
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), Address("127.0.0.1")), addresses.end())
        << *name;
}

}  // namespace
}  // namespace zorva
