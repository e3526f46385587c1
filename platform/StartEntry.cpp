/*
 * Writes and removes the start entry in two places: a Run value in the per-user registry store and
 * an autostart desktop file. The second part is attempted even when the first fails. Each function
 * reports success only when both parts succeeded.
 */
#include "platform/StartEntry.h"

#include "common/RegistryStore.h"
#include "platform/AutostartEntry.h"
#include "protocol/AnsiText.h"

namespace zorva {

std::string StartEntryDesktopFile(const std::string& valueName) {
    return AutostartFile(valueName);
}

bool WriteStartEntry(const std::string& valueName, const std::string& programPath) {
    const std::string desktopFile = StartEntryDesktopFile(valueName);
    // Nothing is written when the name gives no desktop file or the program path is empty.
    if (desktopFile.empty() || programPath.empty())
        return false;

    RegistryStore store(DefaultRegistryPath(false));
    const bool stored = store.IsOpen() &&
                        store.SetValue(RootKey::HKEY_CURRENT_USER, RUN_KEY_PATH,
                                       {valueName, REG_SZ,
                                        EncodeSzData(store.Encoding(), Utf8ToUtf16(programPath))});
    AutostartEntry entry;
    entry.name = valueName;
    entry.programPath = programPath;
    entry.hidden = true;
    return WriteAutostartEntry(desktopFile, entry) && stored;
}

bool DeleteStartEntry(const std::string& valueName) {
    bool valueGone = true;
    {
        // ExistingOnly: a missing store is not created just to delete from it, and counts as the
        // value being gone.
        RegistryStore store(DefaultRegistryPath(false), StoreOpen::ExistingOnly);
        if (store.IsOpen()) {
            store.DeleteValue(RootKey::HKEY_CURRENT_USER, RUN_KEY_PATH, valueName);
            // Read back instead of trusting the delete.
            valueGone = !store.GetValue(RootKey::HKEY_CURRENT_USER, RUN_KEY_PATH, valueName);
        }
    }
    return RemoveAutostartEntry(StartEntryDesktopFile(valueName)) && valueGone;
}

}  // namespace zorva
