#pragma once
// Which engine plays: what the command line or the environment asks for,
// else libmpv when an audio output opens, else the silent clock.
// User-interface thread, at start.

#include <functional>
#include <memory>
#include <string>

#include "player/Options.h"
#include "player/PlaybackEngine.h"

namespace zorva {

struct EngineChoice {
    std::unique_ptr<PlaybackEngine> engine;
    std::string report;  // one line for standard error: what plays, and why
};

// `wake` goes to libmpv (see MpvEngine). $ZORVA_ENGINE and
// $ZORVA_AUDIO_OUTPUT stand in for options not given.
EngineChoice ChooseEngine(const PlayerOptions& options, std::function<void()> wake);

}  // namespace zorva
