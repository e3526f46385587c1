#pragma once
// The player's command line. Free functions; any thread.

#include <string>
#include <vector>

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

// `arguments` without the program name.
PlayerOptions ParsePlayerOptions(const std::vector<std::string>& arguments);
std::string PlayerUsage();

}  // namespace zorva
