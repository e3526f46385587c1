#pragma once
// XDG autostart entries ($XDG_CONFIG_HOME/autostart/<name>.desktop): the
// player's one-time start entry and the launcher's session start. Any thread.

#include <string>

namespace zorva {

struct AutostartEntry {
    std::string name;         // Name=
    std::string comment;      // Comment=, left out when empty
    std::string programPath;  // Exec=, run without arguments
    std::string icon;         // Icon=, left out when empty
    bool hidden = false;      // NoDisplay=true: not offered in menus
};

// The entry file for `fileName` (without ".desktop"); empty when there is no
// configuration folder or the name would leave the autostart folder.
std::string AutostartFile(const std::string& fileName);

// Writes `entry` to `file` whole, or leaves the old file; false when it could
// not be written.
bool WriteAutostartEntry(const std::string& file, const AutostartEntry& entry);

// True when no file is left.
bool RemoveAutostartEntry(const std::string& file);

}  // namespace zorva
