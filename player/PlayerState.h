#pragma once
// What the player keeps between runs: the playlist, the position in it,
// volume, shuffle and repeat. A small JSON file, replaced atomically.
// Free functions; any thread.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "player/Player.h"

namespace zorva {

struct SavedState {
    std::vector<std::string> files;  // UTF-8 paths
    int index = 0;
    std::chrono::milliseconds position{0};
    int volume = DEFAULT_VOLUME;
    bool shuffle = false;
    bool repeat = false;
    bool operator==(const SavedState&) const = default;
};

// $XDG_STATE_HOME/zorva/player-state.json, $XDG_STATE_HOME defaulting to
// ~/.local/state.
std::string DefaultStatePath();

// nullopt when the file is missing or not a state file.
std::optional<SavedState> LoadState(const std::string& path);
// Creates the folder as needed; false when the file could not be written.
bool SaveState(const std::string& path, const SavedState& state);

SavedState CaptureState(const Player& player);

}  // namespace zorva
