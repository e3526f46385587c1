#pragma once
// The launcher's session start, which the user opts into: an XDG autostart
// entry ($XDG_CONFIG_HOME/autostart/zorva-launcher.desktop) that starts the
// launcher at every logon. Any thread.

#include <string>

namespace zorva {

// Empty when there is no configuration folder.
std::string LauncherAutostartFile();
// Writes the entry for `programPath`; false when it could not be written.
bool EnableLauncherAutostart(const std::string& programPath);
// True when no entry is left.
bool DisableLauncherAutostart();

}  // namespace zorva
