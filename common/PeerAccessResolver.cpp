// The system resolver in a child process, so that a lookup the resolver
// cannot answer in time is ended instead of waited for.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/PeerAccess.h"
#include "protocol/TextSplit.h"

extern char** environ;

namespace zorva {

namespace {

// Far more than any answer for one address or name; a program that says
// more is not the resolver we expect.
constexpr std::size_t MAX_RESOLVER_OUTPUT = 64 * 1024;

// Ends a child that is still running. The pidfd cannot reach another
// process should the child have been reaped by someone else meanwhile.
void EndChild(pid_t pid, int pidFd) {
    if (pidFd >= 0)
        ::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0);
    else
        ::kill(pid, SIGKILL);
}

// The child's exit status, or -1 when a parent that reaps its children
// automatically (the launcher) has taken it.
int Reap(pid_t pid) {
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == pid ? status : -1;
}

}  // namespace

ResolverLookup::ResolverLookup(std::chrono::milliseconds limit, std::string program)
    : limit_(limit), program_(std::move(program)) {}

ResolverLookup::~ResolverLookup() = default;

void ResolverLookup::Cancel() {
    cancel_.RequestStop();
}

void ResolverLookup::Resume() {
    cancel_.Clear();
}

std::optional<std::string> ResolverLookup::ReverseLookup(std::uint32_t addressNetworkOrder) {
    std::array<char, INET_ADDRSTRLEN> dotted{};
    in_addr address{};
    address.s_addr = addressNetworkOrder;
    if (!::inet_ntop(AF_INET, &address, dotted.data(), dotted.size()))
        return std::nullopt;
    // "ADDRESS  OFFICIAL-NAME  ALIASES..."
    const auto output = Run("hosts", dotted.data());
    if (!output)
        return std::nullopt;
    const auto lines = SplitLines(*output);
    if (lines.empty())
        return std::nullopt;
    const auto words = SplitWords(lines.front());
    if (words.size() < 2)
        return std::nullopt;
    return std::string(words[1]);
}

std::vector<std::uint32_t> ResolverLookup::ForwardLookup(const std::string& name) {
    // "ADDRESS  STREAM  NAME", then a line per further socket type. Not
    // "ahostsv4": it asks only for the address families the machine has
    // configured, and 127.0.0.1 does not count, so on a machine with no
    // other IPv4 address every name would go unconfirmed. Where only IPv6
    // counts, IPv4 addresses come back mapped (::ffff:a.b.c.d).
    std::vector<std::uint32_t> addresses;
    const auto output = Run("ahosts", name);
    if (!output)
        return addresses;
    for (const std::string_view line : SplitLines(*output)) {
        const auto words = SplitWords(line);
        if (words.empty())
            continue;
        const std::string word(words.front());
        std::uint32_t address = 0;
        in_addr v4{};
        in6_addr v6{};
        if (::inet_pton(AF_INET, word.c_str(), &v4) == 1)
            address = v4.s_addr;
        else if (::inet_pton(AF_INET6, word.c_str(), &v6) == 1 && IN6_IS_ADDR_V4MAPPED(&v6))
            std::memcpy(&address, &v6.s6_addr[12], sizeof address);
        else
            continue;
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    return addresses;
}

std::optional<std::string> ResolverLookup::Run(const char* database, const std::string& key) {
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    if (cancel_.StopRequested() || key.empty() || key.find('\0') != std::string::npos)
        return std::nullopt;

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The caller's sockets must not live on in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // "--": a name from the network must never read as an option.
    std::string program = program_, databaseArgument = database, endOfOptions = "--",
                keyArgument = key;
    char* argv[] = {program.data(), databaseArgument.data(), endOfOptions.data(),
                    keyArgument.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

    std::string output;
    bool complete = false;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        std::array<pollfd, 2> waits{{{out[0], POLLIN, 0}, {cancel_.Fd(), POLLIN, 0}}};
        const int ready = ::poll(waits.data(), waits.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (waits[1].revents & POLLIN) != 0)
            break;
        std::array<char, 4096> buffer{};
        const ssize_t n = ::read(out[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            complete = true;
        if (n <= 0)
            break;
        output.append(buffer.data(), static_cast<std::size_t>(n));
        if (output.size() > MAX_RESOLVER_OUTPUT)
            break;
    }
    ::close(out[0]);
    if (!complete)
        EndChild(pid, pidFd);
    const int status = Reap(pid);
    if (pidFd >= 0)
        ::close(pidFd);
    if (!complete)
        return std::nullopt;
    if (status != -1 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return std::nullopt;
    return output;
}

NameLookup& SystemNameLookup() {
    static ResolverLookup lookup;
    return lookup;
}

}  // namespace zorva
