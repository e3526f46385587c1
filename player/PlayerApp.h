#pragma once
// One run of the player: lock, settings, playlist, windows, plug-ins, the
// event loop, and the orderly way out. User-interface thread; needs the
// QApplication to exist.

#include <string>

#include "player/Options.h"

namespace zorva {

struct PlayerRunResult {
    int exitCode = 0;
    bool restart = false;  // IPC_RESTARTWINAMP asked for a fresh start
};

PlayerRunResult RunPlayer(const PlayerOptions& options, const std::string& executablePath);

// --headless, or neither DISPLAY nor WAYLAND_DISPLAY is set.
bool ShouldRunHeadless(const PlayerOptions& options);

// Where plug-ins are loaded from without --plugin-dir: plugins/ beside the
// program when there is one (a build tree), else the installed plug-in
// folder under lib, reached from the program's folder.
std::string DefaultPluginFolder(const std::string& programFolder);

}  // namespace zorva
