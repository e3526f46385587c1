#pragma once
// Where the player records its folder for the launcher: the default value
// of HKCU\Software\Winamp, as text in the store's 8-bit code page. A folder
// that code page cannot hold keeps that text (with '?' for what it cannot
// hold, for whatever reads it) and its exact bytes beside it, in
// PLAYER_FOLDER_BYTES_VALUE. Callable from any thread.

#include <string>

namespace zorva {

inline constexpr const char* PLAYER_KEY_PATH = "Software\\Winamp";
inline constexpr const char* PLAYER_FOLDER_BYTES_VALUE = "FolderUtf8";

// Records `folder` (a file-system path). False when the store refused it.
bool WritePlayerFolder(const std::string& folder);

// The recorded folder as a file-system path; empty when none is recorded
// or it is not text. The exact bytes count only while the text still names
// the same folder, so a text set by hand or by an older player wins.
std::string ReadPlayerFolder();

}  // namespace zorva
