#pragma once
// The one-time start entry that makes the player start at the next logon:
// the value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run in the
// PC's store, mirrored as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop) that starts the program once.

#include <string>

namespace zorva {

inline constexpr const char* RUN_KEY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* PLAYER_RUN_VALUE = "WINAMP.EXE";

// Writes both; false when either could not be written.
bool WriteStartEntry(const std::string& valueName, const std::string& programPath);
// Removes both; true when nothing of it is left.
bool DeleteStartEntry(const std::string& valueName);
// The autostart file's path for `valueName`.
std::string StartEntryDesktopFile(const std::string& valueName);

}  // namespace zorva
