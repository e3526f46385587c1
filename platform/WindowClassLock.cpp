#include "platform/WindowClassLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <string>

#include "platform/RuntimeFolder.h"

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

std::string LockPath(const std::string& className) {
    const std::string runtime = UserRuntimeFolder();
    const std::string folder = runtime + "/zorva";
    if (runtime.empty() || !MakePrivateFolder(folder))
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

WindowClassLock::WindowClassLock(int fd) : fd_(fd) {
    assert(fd_ >= 0);  // only Acquire makes one, with the locked descriptor
}

WindowClassLock::~WindowClassLock() {
    if (fd_ >= 0)
        close(fd_);
}

}  // namespace zorva
