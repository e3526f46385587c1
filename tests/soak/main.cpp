// zorva-soak: hostile and unlucky peers against the real plug-in (inside
// zorva-player) and the real launcher on loopback, bounded in count and
// time, with descriptors, threads and memory checked after every phase.
//
//   zorva-soak [--short] [--bin DIR]
//
// Exit status 0 when every phase behaved and nothing grew.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Phases.h"
#include "SoakTarget.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva::soak {
namespace {

using namespace std::chrono_literals;

// What a phase may leave behind once the target is idle again. Memory may
// settle a little (allocator caches); descriptors and threads may not.
constexpr int DESCRIPTOR_SLACK = 0;
constexpr int THREAD_SLACK = 0;
// 24 * 1024 kB lets resident memory grow by 24 MB over the baseline per phase. SETTLED_BAND_KB is
// the 512 kB drift that MemorySettled still counts as holding still.
constexpr long MEMORY_SLACK_KB = 24 * 1024;
constexpr long SETTLED_BAND_KB = 512;
// 120 files with titles of about 1500 bytes each give the plug-in a large playlist to stream in
// the vanish phase.
constexpr int PLAYLIST_ENTRIES = 120;
constexpr std::size_t LONG_TITLE = 1500;

// A named phase whose run returns its rounds and first failure. RunPhases times it and then checks
// the target.
struct Phase {
    const char* name;
    std::function<PhaseResult()> run;
};

bool WriteMusic(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        zorva::WavTags tags;
        // The leading index keeps each title distinct, for example "7 xxx…".
        tags.title = std::to_string(i) + " " + std::string(LONG_TITLE, 'x');
        tags.artist = "Soak";
        char name[32];
        // Zero padding makes entry 7 "/0007.wav", so the names sort in the order they were
        // written.
        std::snprintf(name, sizeof name, "/%04d.wav", i);
        if (!zorva::WriteTaggedWav(folder + name, tags, {.milliseconds = 200}))
            return false;
    }
    return true;
}

// True once resident memory has stayed within a small band for a second.
bool MemorySettled(const SoakTarget& target) {
    // A reference of -1 makes the first reading become the reference and start the one-second
    // clock. Example: readings of 80000, 80300 and 80700 kB; 80300 is within 512 of 80000, but
    // 80700 is 700 away, so it becomes the new reference and the clock restarts.
    auto since = std::chrono::steady_clock::now();
    long reference = -1;
    return test::WaitUntil(
        [&] {
            const auto usage = target.Usage();
            // A process that is gone never settles, and WaitUntil gives up after 60 s.
            if (!usage)
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (reference < 0 || std::labs(usage->residentKb - reference) > SETTLED_BAND_KB) {
                reference = usage->residentKb;
                since = now;
                return false;
            }
            return now - since >= 1s;
        },
        60s);
}

// Runs the phases against one target; false at the first failure.
bool RunPhases(SoakTarget& target, const std::function<bool()>& serves,
               const std::vector<Phase>& phases) {
    // The first serves check both waits for the program to start listening and proves that it
    // answers.
    if (!test::WaitUntil(serves, 30s)) {
        std::printf("%-10s start            FAILED: does not serve\n%s\n", target.Name().c_str(),
                    target.Stderr().c_str());
        return false;
    }
    // Start-up (fonts, the playlist, caches) is over once memory holds still.
    if (!MemorySettled(target)) {
        std::printf("%-10s start            FAILED: memory never settled\n", target.Name().c_str());
        return false;
    }
    // The baseline is read only after memory has settled, so start-up costs are not counted
    // against any phase.
    const auto baseline = target.Usage();
    if (!baseline) {
        std::printf("%-10s start            FAILED: not running\n", target.Name().c_str());
        return false;
    }
    std::printf("%-10s baseline         %s\n", target.Name().c_str(), Describe(*baseline).c_str());
    for (const Phase& phase : phases) {
        const auto begin = std::chrono::steady_clock::now();
        const PhaseResult result = phase.run();
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::optional<ProcessUsage> after;
        // Idle again: a fresh peer is served and what the phase held is let go.
        const bool settled =
            test::WaitUntil(serves, 30s) &&
            test::WaitUntil(
                [&] {
                    // `after` keeps the last reading taken, so the report shows the final numbers
                    // even when settling times out.
                    after = target.Usage();
                    return after &&
                           after->descriptors <= baseline->descriptors + DESCRIPTOR_SLACK &&
                           after->threads <= baseline->threads + THREAD_SLACK;
                },
                15s);
        // Memory is judged once, from the reading that ended the settle wait, not waited on. With
        // a baseline of 80000 kB, 104576 kB passes and 104577 kB fails.
        const bool memoryFlat =
            after && after->residentKb <= baseline->residentKb + MEMORY_SLACK_KB;
        std::string outcome = "ok";
        // Precedence: the phase's own failure is reported first, then failing to settle, then
        // memory growth.
        if (!result.failure.empty())
            outcome = "FAILED: " + result.failure;
        else if (!settled)
            outcome = "FAILED: did not settle";
        else if (!memoryFlat)
            outcome = "FAILED: memory grew";
        // "gone" appears when the last reading found no running process.
        const std::string usage = after ? Describe(*after) : "gone";
        std::printf("%-10s %-16s %7d  %6.1fs  %-32s %s\n", target.Name().c_str(), phase.name,
                    result.done, seconds, usage.c_str(), outcome.c_str());
        std::fflush(stdout);
        // The first failing phase ends the run for this target, and its stderr is printed. Later
        // phases are skipped.
        if (outcome != "ok") {
            std::printf("%s\n", target.Stderr().c_str());
            return false;
        }
    }
    return true;
}

int Main(int argc, char** argv) {
    PhaseCounts counts = FULL_COUNTS;
    std::string bin = test::BinDir();
    // An unknown argument, or --bin with no directory after it, prints the usage line and exits
    // with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            counts = SHORT_COUNTS;
        } else if (std::strcmp(argv[i], "--bin") == 0 && i + 1 < argc) {
            bin = argv[++i];
        } else {
            std::fprintf(stderr, "Aufruf: zorva-soak [--short] [--bin DIR]\n");
            return 2;
        }
    }
    const std::string player = bin + "/zorva-player";
    const std::string launcher = bin + "/ZorvaLauncher";
    // All three files must exist before any target is set up. The plug-in library is checked
    // alongside the player that hosts it.
    for (const std::string& program : {player, launcher, bin + "/plugins/gen_Zorva.so"}) {
        if (!std::filesystem::exists(program)) {
            std::fprintf(stderr, "zorva-soak: %s is missing\n", program.c_str());
            return 1;
        }
    }

    SoakTarget plugin("plug-in", "127.0.0.1");
    // Admits only an address no soak peer has: every connection is refused.
    SoakTarget refusing("refusing", "127.0.0.9");
    SoakTarget service("launcher", "127.0.0.9");
    if (!WriteMusic(plugin.File("music"), PLAYLIST_ENTRIES) ||
        !WriteMusic(refusing.File("music"), 1)) {
        std::fprintf(stderr, "zorva-soak: cannot write the test music\n");
        return 1;
    }
    if (!plugin.Start(player, {"--headless", plugin.File("music")}) ||
        !refusing.Start(player, {"--headless", refusing.File("music")}) ||
        !service.Start(launcher, {})) {
        std::fprintf(stderr, "zorva-soak: cannot start the programs\n");
        return 1;
    }

    std::printf("%-10s %-16s %7s  %7s  %-32s %s\n", "target", "phase", "rounds", "time",
                "after (idle)", "outcome");
    // The ports are copied so that the serves lambdas capture plain values. The phase lambdas
    // capture `counts` by reference, which stays alive through every call.
    const std::uint16_t p = plugin.Port();
    const std::uint16_t r = refusing.Port();
    const std::uint16_t l = service.Port();
    bool ok =
        RunPhases(plugin, [p] { return PluginServes(p); },
                  {{"connect cycles", [&] { return PluginConnectCycles(p, counts.connectCycles); }},
                   {"command burst", [&] { return PluginBurst(p, counts.burstCommands); }},
                   {"silent clients", [&] { return PluginSilent(p, counts.silentClients); }},
                   {"half commands", [&] { return PluginHalfCommands(p, counts.halfHeaders); }},
                   {"vanish mid-list", [&] { return PluginVanishing(p, counts.vanishing); }}});
    // The refusing target greets nobody, so its serves check is one refused-peer round that ends
    // without a failure.
    ok =
        ok && RunPhases(refusing, [r] { return PluginRefused(r, 1).failure.empty(); },
                        {{"refused peers", [&] { return PluginRefused(r, counts.refusedPeers); }}});
    // A failure skips the later targets because of the short-circuit, but all three are still
    // stopped below.
    ok = ok &&
         RunPhases(
             service, [l] { return LauncherServes(l); },
             {{"connect cycles", [&] { return LauncherConnectCycles(l, counts.connectCycles); }},
              {"header burst", [&] { return LauncherBurst(l, counts.burstCommands); }},
              {"refused peers", [&] { return LauncherRefused(l, counts.refusedPeers); }},
              {"silent clients", [&] { return LauncherSilent(l, counts.silentClients); }},
              {"half headers", [&] { return LauncherHalfHeaders(l, counts.halfHeaders); }},
              {"vanish mid-data", [&] { return LauncherVanishing(l, counts.vanishing); }}});

    // Each target is stopped even after a failure. Any nonzero exit status, including -1 for not
    // ending in time, fails the run.
    for (SoakTarget* target : {&plugin, &refusing, &service}) {
        const int status = target->Stop();
        if (status != 0) {
            std::printf("%-10s stop             FAILED: exit status %d\n%s\n",
                        target->Name().c_str(), status, target->Stderr().c_str());
            ok = false;
        }
    }
    std::printf("%s\n", ok ? "soak: all phases held" : "soak: FAILED");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace zorva::soak

int main(int argc, char** argv) {
    return zorva::soak::Main(argc, argv);
}
