// The status thread builds a record every 500 ms and the client parses every
// one it gets; both must stay far below a millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "protocol/AnsiText.h"
#include "protocol/StatusRecord.h"

namespace {

// Fixed numbers with text fields of textLength characters and a file name twice that, e.g. 20
// gives 20, 20 and 40 characters.
zorva::StatusRecord Record(std::size_t textLength) {
    zorva::StatusRecord record;
    record.sampleRate = 44;
    record.bitrate = 320;
    record.channels = 2;
    record.playState = 1;
    record.title.assign(textLength, 't');
    record.artist.assign(textLength, 'a');
    record.fileName.assign(textLength * 2, 'f');
    return record;
}

void BuildStatus(benchmark::State& state) {
    const auto record = Record(static_cast<std::size_t>(state.range(0)));
    // Allocated once outside the loop, so each iteration times only the packet building.
    std::vector<std::uint8_t> buffer(zorva::PACKET_BUFFER_SIZE);
    for (auto _ : state)
        benchmark::DoNotOptimize(zorva::BuildStatusPacket(record, buffer));
}
BENCHMARK(BuildStatus)->Arg(20)->Arg(1023);

void ParseStatus(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(zorva::PACKET_BUFFER_SIZE);
    const auto size =
        zorva::BuildStatusPacket(Record(static_cast<std::size_t>(state.range(0))), buffer);
    // The payload length: the built packet's size less the header.
    const auto length = static_cast<std::uint16_t>(size - zorva::HEADER_SIZE);
    for (auto _ : state) {
        // A fresh record each pass, so no field from an earlier parse remains.
        zorva::StatusRecord parsed;
        benchmark::DoNotOptimize(zorva::ParseStatusPayload(buffer.data() + 4, length, parsed));
    }
}
BENCHMARK(ParseStatus)->Arg(20)->Arg(1023);

void WidenPlaylistTitle(benchmark::State& state) {
    // MAX_PLAYLIST_ENTRY bytes, each above 0x7F, so no character is plain ASCII.
    const std::string title(zorva::MAX_PLAYLIST_ENTRY, '\xe4');
    for (auto _ : state)
        benchmark::DoNotOptimize(zorva::AnsiToUtf16(title));
}
BENCHMARK(WidenPlaylistTitle);

}  // namespace
