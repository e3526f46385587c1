// The plug-in's side inside the real player host: how long the playlist
// stream takes to produce and to put on the wire, and what one status poll
// costs, against a real Player and PlayerWindow (answered on the calling
// thread, as the plug-in's workers are).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPair.h"
#include "common/CNetSocket.h"
#include "player/ClockEngine.h"
#include "player/Player.h"
#include "player/PlayerWindow.h"
#include "plugin/SendPlaylist.h"
#include "plugin/ServerEnvironment.h"
#include "plugin/StatusPoll.h"
#include "tools/sample-audio/SampleAudio.h"

namespace {

using namespace zorva;

std::vector<PlaylistEntry> Entries(std::size_t count, const std::string& path = {}) {
    std::vector<PlaylistEntry> entries(count);
    char title[96];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(title, sizeof title, "Oskavel Ensemble %04zu - Probe %06zu in a-Moll",
                      i % 3000, i);
        entries[i].title = title;
        entries[i].path = path.empty() ? "/music/" + std::to_string(i) + ".wav" : path;
        entries[i].info.length = std::chrono::minutes{3};
    }
    return entries;
}

struct Host {
    explicit Host(std::vector<PlaylistEntry> entries)
        : player(std::make_unique<ClockEngine>()), window(player, {}) {
        player.SetPlaylist(std::move(entries));
    }
    Player player;
    PlayerWindow window;
};

struct CountingSink final : PacketSink {
    bool SendPacket(std::span<const std::uint8_t> packet) override {
        bytes += packet.size();
        ++sends;
        return true;
    }
    std::size_t bytes = 0;
    std::size_t sends = 0;
};

// Producing the stream: the title queries and the packet building.
void PlaylistStreamProduced(benchmark::State& state) {
    Host host(Entries(static_cast<std::size_t>(state.range(0))));
    const PlayerLink link(host.window.Handle());
    std::atomic<bool> busy{false};
    CountingSink sink;
    for (auto _ : state) {
        sink.bytes = 0;
        SendPlaylist(link, sink, busy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sink.bytes));
}
BENCHMARK(PlaylistStreamProduced)->Arg(100000)->Unit(benchmark::kMillisecond);

// The stream over loopback to a reader that drains it in large blocks;
// the argument is the send block (1: one send per packet, as before).
struct SocketSink final : PacketSink {
    bool SendPacket(std::span<const std::uint8_t> packet) override {
        const auto size = static_cast<int>(packet.size());
        return socket.SendExact(packet.data(), size, SEND_TIMEOUT) == size;
    }
    CNetSocket socket;
};

void PlaylistStreamOverLoopback(benchmark::State& state) {
    Host host(Entries(100000));
    const PlayerLink link(host.window.Handle());
    const auto [client, server] = bench::LoopbackPair();
    SocketSink sink;
    sink.socket.Attach(server);
    CountingSink measure;
    std::atomic<bool> busy{false};
    SendPlaylist(link, measure, busy);
    const std::size_t streamBytes = measure.bytes;
    std::vector<char> drain(256 * 1024);
    for (auto _ : state) {
        std::thread reader([&, fd = client] {
            for (std::size_t got = 0; got < streamBytes;) {
                const ssize_t n = ::recv(fd, drain.data(), drain.size(), 0);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
        });
        SendPlaylist(link, sink, busy, static_cast<std::size_t>(state.range(0)));
        reader.join();
    }
    ::close(client);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * streamBytes));
}
BENCHMARK(PlaylistStreamOverLoopback)
    ->Arg(1)
    ->Arg(PLAYLIST_SEND_BLOCK)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One status poll: the fifteen queries, with the playing file's title and
// artist read from a real tagged file.
void StatusPollRead(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "zorva-bench-poll";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "song.wav").string();
    zorva::WavTags tags;
    tags.title = "Probe in a-Moll";
    tags.artist = "Oskavel Ensemble";
    zorva::WriteTaggedWav(file, tags);
    Host host(Entries(static_cast<std::size_t>(state.range(0)), file));
    const PlayerLink link(host.window.Handle());
    StatusPoll poll;
    for (auto _ : state)
        benchmark::DoNotOptimize(poll.Read(link));
    std::filesystem::remove_all(folder);
}
BENCHMARK(StatusPollRead)->Arg(1)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
