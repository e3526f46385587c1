#pragma once
// What the player keeps between runs: the playlist, the position in it,
// volume, shuffle and repeat.
//
// Two files: a small JSON head (player-state.json), written whenever the
// position or a setting changed, and the list it names, the paths as the
// file system's bytes, each ended by a NUL, written only when the list
// changed. The list's name carries its checksum, so a head always names a
// whole list; both are replaced atomically. Heads of the earlier layout
// (format 1, the paths inside the JSON) are read as before.
// Free functions; any thread. StateSaver.h keeps the file up to date.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/Player.h"

namespace zorva {

// A state file or list larger than this is refused, not read.
inline constexpr std::int64_t MAX_STATE_BYTES = 256LL * 1024 * 1024;

struct SavedState {
    std::vector<std::string> files;  // the file system's bytes
    int index = 0;
    std::chrono::milliseconds position{0};
    int volume = DEFAULT_VOLUME;
    bool shuffle = false;
    bool repeat = false;
    bool operator==(const SavedState&) const = default;
};

// The list file a head names.
struct StateList {
    std::string file;  // its name, in the head's folder
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    std::uint64_t checksum = 0;
    bool operator==(const StateList&) const = default;
};

struct LoadedState {
    enum class Result { Missing, Read, Damaged, TooLarge };
    Result result = Result::Missing;
    SavedState state;               // when Read
    std::optional<StateList> list;  // when Read from the current layout
};

// $XDG_STATE_HOME/zorva/player-state.json, $XDG_STATE_HOME defaulting to
// ~/.local/state.
std::string DefaultStatePath();

LoadedState LoadState(const std::string& path);
// LoadState for the start: a damaged or oversized file is kept beside as
// `path`.bad, told once through `report`, and the player starts empty.
LoadedState RestoreState(const std::string& path,
                         const std::function<void(const std::string&)>& report);
// Writes the list and the head; creates the folder as needed. False when a
// file could not be written.
bool SaveState(const std::string& path, const SavedState& state);

// The pieces StateSaver writes separately: the list (a file of its own,
// named after its checksum), the head naming it, and a list no head names
// any more. The folder is made as needed.
std::optional<StateList> SaveStateList(const std::string& path,
                                       const std::vector<std::string>& files);
bool SaveStateHead(const std::string& path, const SavedState& head, const StateList& list);
void RemoveStateList(const std::string& path, const StateList& list);

// The head only: what plays or is selected, and the settings; no files.
SavedState CaptureHead(const PlayerStatus& status);
SavedState CaptureState(const Player& player);

}  // namespace zorva
