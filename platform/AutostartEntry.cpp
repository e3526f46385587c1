/*
 * Builds autostart paths under the config home and writes desktop entries through a sibling .part
 * file that is renamed over the target. Values are escaped so that none breaks the line format.
 * Removal counts as success when the file is gone.
 */
#include "platform/AutostartEntry.h"

#include <filesystem>
#include <fstream>

#include "common/RegistryStore.h"
#include "platform/DesktopEntry.h"

namespace zorva {
namespace {

// Rejects names that would leave the autostart folder or cut the path short.
bool IsUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::string AutostartFile(const std::string& fileName) {
    const std::string config = ConfigHomePath();
    if (config.empty() || !IsUsableFileName(fileName))
        return {};
    return config + "/autostart/" + fileName + ".desktop";
}

bool WriteAutostartEntry(const std::string& file, const AutostartEntry& entry) {
    if (file.empty() || entry.programPath.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    // Written beside the target and renamed over it, so a session that starts
    // meanwhile never sees half an entry.
    const std::string partial = file + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << EscapeDesktopString(entry.name) << "\n";
        if (!entry.comment.empty())
            out << "Comment=" << EscapeDesktopString(entry.comment) << "\n";
        out << "Exec=" << DesktopExecValue(entry.programPath) << "\n";
        if (!entry.icon.empty())
            out << "Icon=" << EscapeDesktopString(entry.icon) << "\n";
        if (entry.hidden)
            out << "NoDisplay=true\n";
        out << "Terminal=false\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.flush();
        // Checked after flush, so a failed open or write removes the partial file and leaves the
        // old entry in place.
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, file, error);
    // A failed rename leaves the target as it was and removes the .part file.
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

bool RemoveAutostartEntry(const std::string& file) {
    // An empty path means there is nothing to remove.
    if (file.empty())
        return true;
    std::error_code error;
    std::filesystem::remove(file, error);
    // The remove error is not reported by itself, so a file that was already missing gives true.
    return !std::filesystem::exists(file, error);
}

}  // namespace zorva
