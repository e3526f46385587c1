// The jump dialog with a 100,000- and a 1,000,000-entry playlist: opening it (the received
// entries made ready, the dialog built, shown and laid out), one filter
// pass (the search and the list's new rows) and the first search, which
// makes the lower-case copies. Offscreen, on the user-interface thread as
// in the client.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/CJumpToFileDialog.h"
#include "client/ui/PlaylistFilter.h"
#include "client/ui/PlaylistModel.h"
#include "platform/ScriptedPrompter.h"

namespace {

using namespace zorva;

std::vector<std::u16string> Received(std::size_t count) {
    std::vector<std::u16string> entries;
    entries.reserve(count);
    char title[96];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(title, sizeof title, "Oskavel Ensemble %04zu - Probe %06zu in a-Moll",
                      i % 3000, i);
        entries.emplace_back(title, title + std::char_traits<char>::length(title));
    }
    return entries;
}

void JumpDialogOpen(benchmark::State& state) {
    const auto received = Received(static_cast<std::size_t>(state.range(0)));
    ScriptedPrompter prompter;
    for (auto _ : state) {
        auto entries = std::make_shared<const PlaylistEntries>(MakePlaylistEntries(received));
        auto dialog = std::make_unique<CJumpToFileDialog>(entries, nullptr, prompter);
        dialog->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog->Model().rowCount());
        // Closing waits for the search's lower-case copies: not part of
        // the opening.
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    // The whole process at its peak: the received list, its QStrings and
    // the dialog, as the client holds them with the dialog open.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_resident_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// The peak is the process's: run each size by itself for its own figure
// (--benchmark_filter=JumpDialogOpen/1000000).
BENCHMARK(JumpDialogOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Searches that keep a few, a tenth and every entry, once the lower-case
// copies exist.
void JumpDialogFilterPass(benchmark::State& state) {
    const auto entries = std::make_shared<const PlaylistEntries>(
        MakePlaylistEntries(Received(static_cast<std::size_t>(state.range(1)))));
    ScriptedPrompter prompter;
    CJumpToFileDialog dialog(entries, nullptr, prompter);
    dialog.show();
    QCoreApplication::processEvents();
    PlaylistSearch search(entries);
    search.Filter(QStringLiteral("x"));
    const QString searches[] = {QStringLiteral("PROBE 01234"), QStringLiteral("ensemble 01"),
                                QStringLiteral("")};
    const QString text = searches[state.range(0)];
    for (auto _ : state) {
        dialog.Model().ShowEntries(search.Filter(text));
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dialog.Model().rowCount();
}
BENCHMARK(JumpDialogFilterPass)
    ->ArgsProduct({{0, 1, 2}, {100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The lower-case copies the search runs on, made beside the opening dialog.
void JumpDialogFirstSearch(benchmark::State& state) {
    const auto entries = std::make_shared<const PlaylistEntries>(
        MakePlaylistEntries(Received(static_cast<std::size_t>(state.range(0)))));
    for (auto _ : state) {
        PlaylistSearch search(entries);
        benchmark::DoNotOptimize(search.Filter(QStringLiteral("ensemble 01")));
    }
}
BENCHMARK(JumpDialogFirstSearch)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
