// The client's side: reading a 100,000-entry playlist stream from loopback
// into the entry list. The argument is the read block (1: a header read and
// a payload read per entry, as before).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "LoopbackPair.h"
#include "client/core/PlaylistReception.h"
#include "client/core/StreamReader.h"
#include "common/CNetSocket.h"
#include "protocol/StatusRecord.h"

namespace {

using namespace zorva;

// Everything after PKT_PLAYLIST_BEGIN.
std::vector<std::uint8_t> Stream(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    // Room for one packet: a header plus the longest entry payload, refilled by each
    // BuildPlaylistEntry call.
    std::uint8_t packet[HEADER_SIZE + MAX_PLAYLIST_ENTRY];
    char title[96];
    for (std::size_t i = 0; i < count; ++i) {
        // i % 3000 repeats the ensemble number while the probe number keeps every title distinct,
        // e.g. i = 3001 gives ensemble 0001, probe 003001.
        std::snprintf(title, sizeof title, "Oskavel Ensemble %04zu - Probe %06zu in a-Moll",
                      i % 3000, i);
        const std::size_t size = BuildPlaylistEntry(title, packet);
        // Only the size BuildPlaylistEntry reports is appended, not the whole packet buffer.
        bytes.insert(bytes.end(), packet, packet + size);
    }
    const auto end = PlaylistEndPacket();
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

void PlaylistReceived(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = Stream(100000);
    const auto [client, server] = bench::LoopbackPair();
    CNetSocket socket;
    socket.Attach(client);
    std::size_t entries = 0;
    for (auto _ : state) {
        // The writer sends on its own thread so the stream goes out while ReceivePlaylist reads it
        // on this one.
        std::thread writer([&, fd = server] {
            for (std::size_t sent = 0; sent < stream.size();) {
                // send may take fewer bytes than asked, so the loop resumes at `sent`; a failed or
                // zero send ends the writer instead of retrying.
                const ssize_t n = ::send(fd, stream.data() + sent, stream.size() - sent, 0);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
        });
        StreamReader reader(socket, static_cast<std::size_t>(state.range(0)));
        // entries outlives the loop so the last pass's count can be reported as a counter
        // afterwards.
        entries = ReceivePlaylist(reader).size();
        writer.join();
    }
    ::close(server);
    state.counters["entries"] = static_cast<double>(entries);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
// Real time is measured because part of each pass runs on the writer thread, which this thread's
// CPU time would not include.
BENCHMARK(PlaylistReceived)
    ->Arg(1)
    ->Arg(STREAM_READ_BLOCK)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
