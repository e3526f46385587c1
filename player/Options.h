#pragma once
// The player's command line. Free functions; main thread (the reading
// itself needs no application object).

#include <string>
#include <vector>

#include "platform/qt/ProgramCommandLine.h"

namespace zorva {

struct PlayerOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string pluginDir;    // empty: plugins/ beside the executable
    std::string statePath;    // empty: DefaultStatePath()
    std::string engine;       // "mpv", "clock", or empty: mpv when an audio output opens
    std::string audioOutput;  // libmpv's name of the output; empty: its own choice
    std::vector<std::string> sources;
    std::string error;  // set when the line cannot be used
};

// The player's options, read into `options`, for ReadProgramCommandLine.
ProgramCommandLine PlayerCommandLine(PlayerOptions& options);

// `arguments` without the program name.
PlayerOptions ParsePlayerOptions(const std::vector<std::string>& arguments);

// The command line of a restart: `programName` and the options, without the
// files, so the new run restores the playlist, entry and time of this one.
std::vector<std::string> RestartArguments(const PlayerOptions& options,
                                          const std::string& programName);

}  // namespace zorva
