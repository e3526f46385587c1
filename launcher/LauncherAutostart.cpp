#include "launcher/LauncherAutostart.h"

#include <filesystem>
#include <fstream>

#include "common/RegistryStore.h"
#include "platform/DesktopEntry.h"

namespace zorva {

std::string LauncherAutostartFile() {
    const std::string config = ConfigHomePath();
    return config.empty() ? std::string() : config + "/autostart/zorva-launcher.desktop";
}

bool EnableLauncherAutostart(const std::string& programPath) {
    const std::string file = LauncherAutostartFile();
    if (file.empty() || programPath.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    // Renamed into place, so a session starting meanwhile never reads half of it.
    const std::string partial = file + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=ZorvaLauncher\n"
            << "Comment=Startet den Player, wenn der Zorva Client es verlangt\n"
            << "Exec=" << DesktopExecValue(programPath) << "\n"
            << "Icon=zorva-launcher\n"
            << "Terminal=false\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.flush();
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

bool DisableLauncherAutostart() {
    const std::string file = LauncherAutostartFile();
    if (file.empty())
        return true;
    std::error_code error;
    std::filesystem::remove(file, error);
    return !std::filesystem::exists(file, error);
}

}  // namespace zorva
