#pragma once
// "A window of this class exists" across processes: a per-user lock that the
// owning process holds and the kernel drops when it dies, so it is never
// stale. The player host holds it for "Winamp v1.x"; the launcher asks.

#include <memory>
#include <string>

namespace zorva {

class WindowClassLock {
public:
    // Takes the lock for `className`; nullptr when another process holds it.
    static std::unique_ptr<WindowClassLock> Acquire(const std::string& className);
    // True while any process holds the lock for `className`.
    static bool IsHeld(const std::string& className);

    ~WindowClassLock();
    WindowClassLock(const WindowClassLock&) = delete;
    WindowClassLock& operator=(const WindowClassLock&) = delete;

private:
    explicit WindowClassLock(int fd);
    int fd_;
};

}  // namespace zorva
