/*
 * Finds or makes a folder that belongs to the current user alone, preferring the session's runtime
 * folder over one under /tmp.
 */
#include "platform/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zorva {

bool MakePrivateFolder(const std::string& path) {
    // An existing path is not an error here; the checks below decide whether it may be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat, so a symbolic link, even to this user's own folder, counts as no folder.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

std::string UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime != nullptr && *runtime != '\0' && stat(runtime, &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == getuid())
        return runtime;
    // Shared /tmp: a folder someone else made under our name is refused.
    const std::string folder = "/tmp/zorva-" + std::to_string(getuid());
    return MakePrivateFolder(folder) ? folder : std::string();
}

}  // namespace zorva
