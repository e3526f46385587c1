// The web door's codec: a command a page sends, the status record every
// page gets on each change, and the 100,000-entry playlist the jump list
// loads.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "web/WebJson.h"
#include "web/WebToken.h"

namespace {

using namespace zorva;

void BM_ParseCommand(benchmark::State& state) {
    const std::string message = R"({"cmd":"volume","value":200})";
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseWebMessage(message));
}
BENCHMARK(BM_ParseCommand);

void BM_VerifyToken(benchmark::State& state) {
    // The verifier is made once outside the loop, so only VerifyWebToken is timed, always with the
    // token it was made from.
    const std::string verifier = WebTokenVerifier("00112233445566778899aabbccddeeff");
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyWebToken("00112233445566778899aabbccddeeff", verifier));
}
BENCHMARK(BM_VerifyToken);

void BM_StatusJson(benchmark::State& state) {
    StatusRecord record;
    record.sampleRate = 44;
    record.bitrate = 192;
    record.channels = 2;
    record.trackLength = 245;
    record.position = 61;
    // Every numeric field is set, so none is encoded at its default.
    record.playlistLength = 100000;
    record.playlistIndex = 4711;
    record.playState = 1;
    record.volume = 200;
    // Title, artist and file name hold bytes above 0x7F, so the timed record is not plain ASCII
    // text.
    record.title =
        "Die Zorva-Ouvert\xFC"
        "re";
    record.artist = "Das K\xE4sebrot-Quartett";
    record.fileName =
        "/home/musik/Das K\xE4sebrot-Quartett/01 Die Zorva-Ouvert\xFC"
        "re.flac";
    for (auto _ : state)
        benchmark::DoNotOptimize(StatusJson(record));
}
BENCHMARK(BM_StatusJson);

void BM_PlaylistJson100k(benchmark::State& state) {
    std::vector<std::string> titles;
    // i % 997 repeats the performer number while the title number stays unique, e.g. i = 998 gives
    // Interpret 1, Titel Nummer 998.
    for (int i = 0; i < 100000; ++i)
        titles.push_back("Interpret " + std::to_string(i % 997) + " - Titel Nummer " +
                         std::to_string(i));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = PlaylistJson(titles);
        // Kept from the last pass and reported as the bytes counter: the size of one encoded
        // 100,000-title playlist.
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlaylistJson100k)->Unit(benchmark::kMillisecond);

}  // namespace
