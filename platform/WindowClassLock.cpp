#include "platform/WindowClassLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// An open-file-description lock (F_OFD_SETLK) on a file in the user's
// runtime folder. The kernel drops it with the last descriptor, so a crashed
// holder leaves no lock behind; the file itself carries no meaning. F_OFD_GETLK
// asks without taking the lock, so a caller that only looks can never make a
// starting holder fail, and OFD locks conflict inside one process too.

namespace zorva {
namespace {

// Keeps letters, digits, '.', '-' and '_'; everything else as %XX, so the
// class name makes one safe file name.
std::string EscapeClassName(const std::string& className) {
    std::string out;
    for (const unsigned char c : className) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// $XDG_RUNTIME_DIR/zorva, else /tmp/zorva-<uid>; empty when the folder
// cannot be made or belongs to someone else.
std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime ? std::string(runtime) + "/zorva"
                                                   : "/tmp/zorva-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    return folder;
}

std::string LockPath(const std::string& className) {
    const std::string folder = LockFolder();
    if (folder.empty())
        return {};
    return folder + "/window-" + EscapeClassName(className) + ".lock";
}

struct flock WholeFileWriteLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;  // required for OFD locks
    return lock;
}

}  // namespace

std::unique_ptr<WindowClassLock> WindowClassLock::Acquire(const std::string& className) {
    const std::string path = LockPath(className);
    if (path.empty())
        return nullptr;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    struct flock lock = WholeFileWriteLock();
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<WindowClassLock>(new WindowClassLock(fd));
}

bool WindowClassLock::IsHeld(const std::string& className) {
    const std::string path = LockPath(className);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock = WholeFileWriteLock();
    const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
}

WindowClassLock::WindowClassLock(int fd) : fd_(fd) {}

WindowClassLock::~WindowClassLock() {
    if (fd_ >= 0)
        close(fd_);
}

}  // namespace zorva
