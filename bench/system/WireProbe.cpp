// zorva-wire-probe: the measuring end of the system benchmark. Speaks the
// plug-in's protocol and MPD's text protocol over plain loopback sockets and
// times what each peer does, so both are measured by the same code.
//
//   zorva-wire-probe zorva-playlist PORT RUNS      CMD_GET_PLAYLIST to PKT_PLAYLIST_END
//   zorva-wire-probe compare-playlist PORT MPD_PORT RUNS
//                                                  the same and MPD's "playlistinfo" to its
//                                                  "OK", by turns
//   zorva-wire-probe zorva-command PORT RUNS       CMD_SET_VOLUME to the record showing it
//   zorva-wire-probe zorva-ready PORT ENTRIES SINCE_NS TIMEOUT_S
//                                                  greeted, and the status counts ENTRIES
//   zorva-wire-probe zorva-titled PORT ENTRIES SINCE_NS TIMEOUT_S
//                                                  the playlist stream names every
//                                                  entry from its tags ("Artist - Title")
//   zorva-wire-probe time-process RUNS -- PROGRAM ARGS...
//                                                  a program's wall time, output dropped
//   zorva-wire-probe cpu PID SECONDS               CPU time of a process over a while
//   zorva-wire-probe free-port                     a free loopback port
//
// Each prints one line: the median in milliseconds (or the percentage of one
// core) followed by what was measured. Exit status 0 on success, 1 when the
// peer did not answer as expected, 2 on wrong usage.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t PKT_HELLO = 0x0B00;
constexpr std::uint16_t PKT_STATUS = 0x40FF;
constexpr std::uint16_t PKT_PLAYLIST_BEGIN = 0x60F1;
constexpr std::uint16_t PKT_PLAYLIST_ENTRY = 0x60F2;
constexpr std::uint16_t PKT_PLAYLIST_END = 0x60F6;
constexpr std::uint16_t CMD_SET_VOLUME = 0x40F5;
constexpr std::uint16_t CMD_GET_PLAYLIST = 0x60F0;
constexpr std::uint16_t PROBE_CODE = 0x0000;  // unknown: makes a status record due
// MPD answers a million-entry playlistinfo only after a long silence on a
// loaded machine.
constexpr std::chrono::milliseconds IO_TIMEOUT{300000};

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

class Connection {
public:
    ~Connection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Open(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return fd_ >= 0 &&
               ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool Send(const void* data, std::size_t size) {
        return ::send(fd_, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    }
    bool SendCommand(std::uint16_t code, std::uint32_t argument) {
        const std::uint8_t packet[6] = {
            static_cast<std::uint8_t>(code),           static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(argument),       static_cast<std::uint8_t>(argument >> 8),
            static_cast<std::uint8_t>(argument >> 16), static_cast<std::uint8_t>(argument >> 24)};
        return Send(packet, sizeof packet);
    }
    // Appends what arrives to `into`, in blocks; false on close, error or
    // IO_TIMEOUT of silence.
    bool ReceiveMore(std::vector<std::uint8_t>& into) {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(IO_TIMEOUT.count())) != 1)
            return false;
        const std::size_t old = into.size();
        into.resize(old + 256 * 1024);
        const ssize_t got = ::recv(fd_, into.data() + old, into.size() - old, 0);
        into.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return got > 0;
    }

private:
    int fd_ = -1;
};

// Zorva packets out of a byte stream; keeps a partial packet for later.
class PacketStream {
public:
    explicit PacketStream(Connection& connection) : connection_(connection) {}
    struct Packet {
        std::uint16_t code;
        const std::uint8_t* payload;
        std::uint16_t length;
    };
    bool Next(Packet& packet) {
        while (bytes_.size() - at_ < 4 || bytes_.size() - at_ < 4u + Length()) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
            at_ = 0;
            if (!connection_.ReceiveMore(bytes_))
                return false;
        }
        packet.code = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        packet.length = Length();
        packet.payload = bytes_.data() + at_ + 4;
        at_ += 4u + packet.length;
        return true;
    }

private:
    std::uint16_t Length() const {
        return static_cast<std::uint16_t>(bytes_[at_ + 2] | bytes_[at_ + 3] << 8);
    }
    Connection& connection_;
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

std::int32_t StatusField(const PacketStream::Packet& packet, int index) {
    std::int32_t value = 0;
    if (packet.length >= (index + 1) * 4)
        std::memcpy(&value, packet.payload + index * 4, 4);
    return value;
}

bool Greeted(PacketStream& stream) {
    PacketStream::Packet packet{};
    return stream.Next(packet) && packet.code == PKT_HELLO;
}

// One playlist fetch from a peer: its size, and false when it failed.
struct Fetched {
    std::size_t entries = 0;
    std::size_t bytes = 0;
    std::size_t titled = 0;  // entries named from tags: "Artist - Title"
};

class ZorvaPeer {
public:
    bool Open(std::uint16_t port) { return connection_.Open(port) && Greeted(stream_); }
    // CMD_GET_PLAYLIST to PKT_PLAYLIST_END.
    bool Fetch(Fetched& fetched) {
        fetched = {};
        if (!connection_.SendCommand(CMD_GET_PLAYLIST, 0))
            return false;
        PacketStream::Packet packet{};
        bool begun = false;
        for (;;) {
            if (!stream_.Next(packet))
                return false;
            begun = begun || packet.code == PKT_PLAYLIST_BEGIN;
            if (!begun)
                continue;  // a status record ahead of the stream
            fetched.bytes += 4u + packet.length;
            fetched.entries += packet.code == PKT_PLAYLIST_ENTRY;
            if (packet.code == PKT_PLAYLIST_ENTRY &&
                std::string_view(reinterpret_cast<const char*>(packet.payload), packet.length)
                        .find(" - ") != std::string_view::npos)
                ++fetched.titled;
            if (packet.code == PKT_PLAYLIST_END)
                return true;
        }
    }

private:
    Connection connection_;
    PacketStream stream_{connection_};
};

class MpdPeer {
public:
    bool Open(std::uint16_t port) {
        if (!connection_.Open(port))
            return false;
        while (std::find(bytes_.begin(), bytes_.end(), '\n') == bytes_.end())
            if (!connection_.ReceiveMore(bytes_))
                return false;  // the "OK MPD x.y.z" greeting
        return true;
    }
    // "playlistinfo" to its closing "OK".
    bool Fetch(Fetched& fetched) {
        fetched = {};
        bytes_.clear();
        const std::string_view request = "playlistinfo\n";
        if (!connection_.Send(request.data(), request.size()))
            return false;
        const auto text = [&] {
            return std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
        };
        const auto failed = [&] {
            return text().starts_with("ACK") || text().find("\nACK") != std::string_view::npos;
        };
        while (text() != "OK\n" && !text().ends_with("\nOK\n") && !failed())
            if (!connection_.ReceiveMore(bytes_))
                return false;
        if (failed())
            return false;
        fetched.bytes = bytes_.size();
        for (std::size_t at = text().find("file: "); at != std::string_view::npos;
             at = text().find("\nfile: ", at + 1))
            ++fetched.entries;
        return true;
    }

private:
    Connection connection_;
    std::vector<std::uint8_t> bytes_;
};

template <typename Peer>
bool TimedFetch(Peer& peer, Fetched& fetched, std::vector<double>& times) {
    const auto start = Clock::now();
    if (!peer.Fetch(fetched))
        return false;
    times.push_back(Milliseconds(Clock::now() - start));
    return true;
}

int ZorvaPlaylist(std::uint16_t port, int runs) {
    ZorvaPeer zorva;
    if (!zorva.Open(port))
        return 1;
    Fetched fetched;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        if (!TimedFetch(zorva, fetched, times))
            return 1;
    std::printf("%.1f ms  zorva playlist stream: %zu entries, %zu bytes, median of %d\n",
                Median(times), fetched.entries, fetched.bytes, runs);
    return 0;
}

// Both peers' playlists, fetched by turns so both see the same load.
int ComparePlaylist(std::uint16_t zorvaPort, std::uint16_t mpdPort, int runs) {
    ZorvaPeer zorva;
    MpdPeer mpd;
    if (!zorva.Open(zorvaPort) || !mpd.Open(mpdPort))
        return 1;
    Fetched fromZorva, fromMpd;
    std::vector<double> zorvaTimes, mpdTimes;
    for (int run = 0; run < runs; ++run) {
        const bool zorvaFirst = run % 2 == 0;
        if ((zorvaFirst && !TimedFetch(zorva, fromZorva, zorvaTimes)) ||
            !TimedFetch(mpd, fromMpd, mpdTimes) ||
            (!zorvaFirst && !TimedFetch(zorva, fromZorva, zorvaTimes)))
            return 1;
    }
    std::printf("%.1f ms  zorva playlist stream: %zu entries, %zu bytes, median of %d\n",
                Median(zorvaTimes), fromZorva.entries, fromZorva.bytes, runs);
    std::printf("%.1f ms  mpd playlistinfo: %zu entries, %zu bytes, median of %d\n",
                Median(mpdTimes), fromMpd.entries, fromMpd.bytes, runs);
    return 0;
}

int ZorvaCommand(std::uint16_t port, int runs) {
    Connection connection;
    if (!connection.Open(port))
        return 1;
    PacketStream stream(connection);
    if (!Greeted(stream))
        return 1;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const std::uint32_t volume = 100 + static_cast<std::uint32_t>(run % 2) * 50;
        const auto start = Clock::now();
        if (!connection.SendCommand(CMD_SET_VOLUME, volume))
            return 1;
        PacketStream::Packet packet{};
        do {
            if (!stream.Next(packet))
                return 1;
        } while (packet.code != PKT_STATUS || StatusField(packet, 11) != std::int32_t(volume));
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::printf("%.2f ms  command to the status record that shows it, median of %d\n",
                Median(times), runs);
    return 0;
}

int ZorvaReady(std::uint16_t port, std::int32_t entries,
               std::chrono::system_clock::time_point since, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        Connection connection;
        if (connection.Open(port)) {
            PacketStream stream(connection);
            if (Greeted(stream) && connection.SendCommand(PROBE_CODE, 0)) {
                PacketStream::Packet packet{};
                while (stream.Next(packet) && packet.code != PKT_STATUS) {
                }
                if (packet.code == PKT_STATUS && StatusField(packet, 6) == entries) {
                    const double ms = std::chrono::duration<double, std::milli>(
                                          std::chrono::system_clock::now() - since)
                                          .count();
                    std::printf("%.0f ms  ready: greeted with %d entries in the status\n", ms,
                                entries);
                    return 0;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 1;
}

// Fetches the playlist every half second until every entry carries the
// names from its tags, as a user would see them fill in.
int ZorvaTitled(std::uint16_t port, std::size_t entries,
                std::chrono::system_clock::time_point since, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    ZorvaPeer zorva;
    if (!zorva.Open(port))
        return 1;
    while (Clock::now() < deadline) {
        Fetched fetched;
        if (!zorva.Fetch(fetched))
            return 1;
        if (fetched.entries == entries && fetched.titled == entries) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::system_clock::now() - since)
                    .count();
            std::printf("%.0f ms  every title shown: %zu entries named from their tags\n", ms,
                        entries);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return 1;
}

int TimeProcess(int runs, char** argv) {
    std::vector<double> times;
    long maxResidentKb = 0;
    for (int run = 0; run < runs; ++run) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto start = Clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
            return 1;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        times.push_back(Milliseconds(Clock::now() - start));
        maxResidentKb = std::max(maxResidentKb, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    std::printf("%.1f ms  %s, median of %d, at most %.1f MB resident\n", Median(times), argv[0],
                runs, static_cast<double>(maxResidentKb) / 1024.0);
    return 0;
}

// utime + stime of a process, in clock ticks.
long long CpuTicks(long pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoll(field);
        if (index == 15) {
            stime = std::stoll(field);
            return utime + stime;
        }
    }
    return -1;
}

// CPU time of every thread the process has now, in nanoseconds, from the
// scheduler's own count (finer than the clock ticks of /proc/PID/stat); -1
// when the process is gone. Threads that end in between take their time
// with them, so this is for processes that keep their threads, as idle ones do.
long long CpuNanoseconds(long pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    long long total = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream file(task.path() / "schedstat");
        long long onCpu = 0;
        if (file >> onCpu) {
            total += onCpu;
            any = true;
        }
    }
    return any ? total : -1;
}

int Cpu(long pid, int seconds) {
    const long long ticksBefore = CpuTicks(pid);
    const long long before = CpuNanoseconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long long after = CpuNanoseconds(pid);
    const long long ticksAfter = CpuTicks(pid);
    if (before < 0 || after < 0 || ticksBefore < 0 || ticksAfter < 0)
        return 1;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuSeconds = double(after - before) / 1e9;
    const double tickSeconds = double(ticksAfter - ticksBefore) / double(::sysconf(_SC_CLK_TCK));
    std::printf("%.3f %%  of one core, pid %ld over %d s (%.1f ms CPU; by clock ticks %.2f %%)\n",
                100.0 * cpuSeconds / wall, pid, seconds, cpuSeconds * 1000.0,
                100.0 * tickSeconds / wall);
    return 0;
}

// A port that was free a moment ago, for a server the benchmark starts.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 1;
    std::printf("%u\n", ntohs(address.sin_port));
    ::close(fd);
    return 0;
}

int Usage() {
    std::fputs(
        "usage: zorva-wire-probe zorva-playlist|zorva-command PORT RUNS\n"
        "       zorva-wire-probe compare-playlist PORT MPD_PORT RUNS\n"
        "       zorva-wire-probe zorva-ready PORT ENTRIES SINCE_NS TIMEOUT_S\n"
        "       zorva-wire-probe zorva-titled PORT ENTRIES SINCE_NS TIMEOUT_S\n"
        "       zorva-wire-probe time-process RUNS -- PROGRAM ARGS...\n"
        "       zorva-wire-probe cpu PID SECONDS\n"
        "       zorva-wire-probe free-port\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "free-port")
        return FreePort();
    if (argc < 4)
        return Usage();
    const std::string_view what = argv[1];
    const auto number = [&](int index) { return std::atoll(argv[index]); };
    const auto port = static_cast<std::uint16_t>(number(2));
    if (what == "zorva-playlist")
        return ZorvaPlaylist(port, static_cast<int>(number(3)));
    if (what == "compare-playlist" && argc == 5)
        return ComparePlaylist(port, static_cast<std::uint16_t>(number(3)),
                               static_cast<int>(number(4)));
    if (what == "zorva-command")
        return ZorvaCommand(port, static_cast<int>(number(3)));
    if (what == "zorva-ready" && argc == 6)
        return ZorvaReady(
            port, static_cast<std::int32_t>(number(3)),
            std::chrono::system_clock::time_point(std::chrono::nanoseconds(number(4))),
            std::chrono::seconds(number(5)));
    if (what == "zorva-titled" && argc == 6)
        return ZorvaTitled(
            port, static_cast<std::size_t>(number(3)),
            std::chrono::system_clock::time_point(std::chrono::nanoseconds(number(4))),
            std::chrono::seconds(number(5)));
    if (what == "time-process" && argc >= 5 && std::string_view(argv[3]) == "--")
        return TimeProcess(static_cast<int>(number(2)), argv + 4);
    if (what == "cpu")
        return Cpu(static_cast<long>(number(2)), static_cast<int>(number(3)));
    return Usage();
}
