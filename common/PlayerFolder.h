#pragma once
// Where the player records its folder for the launcher: the default value
// of HKCU\Software\Winamp. Callable from any thread.

#include <string>

namespace zorva {

inline constexpr const char* PLAYER_KEY_PATH = "Software\\Winamp";

// Records `folder` (a file-system path). False when the store refused it.
bool WritePlayerFolder(const std::string& folder);

// The recorded folder as a file-system path; empty when none is recorded
// or it is not text.
std::string ReadPlayerFolder();

}  // namespace zorva
