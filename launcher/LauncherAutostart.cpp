/*
 * Fills an autostart entry with the launcher's fixed name, comment and icon plus the caller's
 * program path, then writes it to one file or removes it.
 */
#include "launcher/LauncherAutostart.h"

#include "platform/AutostartEntry.h"

namespace zorva {

std::string LauncherAutostartFile() {
    // Enable and disable both resolve the file here, so they always address the same path.
    return AutostartFile("zorva-launcher");
}

bool EnableLauncherAutostart(const std::string& programPath) {
    AutostartEntry entry;
    entry.name = "ZorvaLauncher";
    entry.comment = "Startet den Player, wenn der Zorva Client es verlangt";
    entry.programPath = programPath;
    entry.icon = "zorva-launcher";
    return WriteAutostartEntry(LauncherAutostartFile(), entry);
}

bool DisableLauncherAutostart() {
    return RemoveAutostartEntry(LauncherAutostartFile());
}

}  // namespace zorva
