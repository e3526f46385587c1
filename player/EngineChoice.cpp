/*
 * Picks the playback engine from an option, or from an environment variable when the option is not
 * given. The value "clock" forces the silent ClockEngine. "mpv" starts libmpv with the given
 * output and no probe. Any other value probes the output first. Each failure falls back to a
 * ClockEngine, with the reason in the report line.
 */
#include "player/EngineChoice.h"

#include <chrono>
#include <cstdlib>

#include "player/ClockEngine.h"
#include "player/MpvEngine.h"

namespace zorva {
namespace {

constexpr std::chrono::milliseconds PROBE_TIMEOUT{3000};

std::string OptionOrEnvironment(const std::string& option, const char* variable) {
    // An empty option counts as not given. An unset variable gives an empty string, which means an
    // automatic output.
    if (!option.empty())
        return option;
    const char* value = std::getenv(variable);
    return value ? value : "";
}

EngineChoice Clock(std::string why) {
    return {std::make_unique<ClockEngine>(), "Wiedergabe still (Uhr): " + std::move(why)};
}

}  // namespace

EngineChoice ChooseEngine(const PlayerOptions& options, std::function<void()> wake) {
    const std::string wanted = OptionOrEnvironment(options.engine, "ZORVA_ENGINE");
    const std::string output = OptionOrEnvironment(options.audioOutput, "ZORVA_AUDIO_OUTPUT");
    const std::string outputName = output.empty() ? "automatisch" : output;
    if (wanted == "clock")
        return Clock("so gewählt");
    if (wanted != "mpv") {
        // The probe is given at most PROBE_TIMEOUT, 3000 ms, to open an output.
        const auto opened = ProbeAudioOutput(output, PROBE_TIMEOUT);
        if (!opened)
            return Clock("keine Audioausgabe ließ sich öffnen (" + outputName + ")");
        // The output that opened, named: libmpv would otherwise probe its
        // list again for every track.
        auto engine = MpvEngine::Create(*opened, std::move(wake));
        if (!engine)
            return Clock("libmpv startet nicht");
        return {std::move(engine), "Wiedergabe mit libmpv über die Audioausgabe " + *opened};
    }
    auto engine = MpvEngine::Create(output, std::move(wake));
    if (!engine)
        return Clock("libmpv startet nicht");
    return {std::move(engine), "Wiedergabe mit libmpv, Audioausgabe " + outputName};
}

}  // namespace zorva
