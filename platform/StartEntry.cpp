#include "platform/StartEntry.h"

#include <filesystem>
#include <fstream>

#include "common/RegistryStore.h"
#include "platform/DesktopEntry.h"
#include "protocol/AnsiText.h"

namespace zorva {
namespace {

// The value name becomes a file name: nothing that leaves the folder.
bool IsUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::string StartEntryDesktopFile(const std::string& valueName) {
    const std::string config = ConfigHomePath();
    if (config.empty() || !IsUsableFileName(valueName))
        return {};
    return config + "/autostart/" + valueName + ".desktop";
}

bool WriteStartEntry(const std::string& valueName, const std::string& programPath) {
    const std::string desktopFile = StartEntryDesktopFile(valueName);
    if (desktopFile.empty() || programPath.empty())
        return false;

    RegistryStore store(DefaultRegistryPath(false));
    const bool stored = store.IsOpen() &&
                        store.SetValue(RootKey::HKEY_CURRENT_USER, RUN_KEY_PATH,
                                       {valueName, REG_SZ,
                                        EncodeSzData(store.Encoding(), Utf8ToUtf16(programPath))});

    std::error_code error;
    const std::filesystem::path target(desktopFile);
    std::filesystem::create_directories(target.parent_path(), error);
    // Written beside the target and renamed over it, so a session that starts
    // meanwhile never sees half an entry.
    const std::string partial = desktopFile + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << EscapeDesktopString(valueName) << "\n"
            << "Exec=" << DesktopExecValue(programPath) << "\n"
            << "NoDisplay=true\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.flush();
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return stored;
}

bool DeleteStartEntry(const std::string& valueName) {
    bool valueGone = true;
    {
        RegistryStore store(DefaultRegistryPath(false), StoreOpen::ExistingOnly);
        if (store.IsOpen()) {
            store.DeleteValue(RootKey::HKEY_CURRENT_USER, RUN_KEY_PATH, valueName);
            valueGone = !store.GetValue(RootKey::HKEY_CURRENT_USER, RUN_KEY_PATH, valueName);
        }
    }
    const std::string desktopFile = StartEntryDesktopFile(valueName);
    if (desktopFile.empty())
        return valueGone;
    std::error_code error;
    std::filesystem::remove(desktopFile, error);
    return valueGone && !std::filesystem::exists(desktopFile, error);
}

}  // namespace zorva
