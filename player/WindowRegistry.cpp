/*
 * Keeps a process-wide map from class name to window handle, guarded by one mutex. The registry is
 * a function-local static that is built on first use, and every function locks the mutex before
 * touching the map.
 */
#include "player/WindowRegistry.h"

#include <map>
#include <mutex>

namespace zorva {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, HWND> windows;  // guarded by mutex
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterWindow(const std::string& className, HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.windows[className] = window;
}

void UnregisterWindow(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Every class name mapped to this window is removed, not just the first one found.
    std::erase_if(registry.windows, [window](const auto& item) { return item.second == window; });
}

HWND FindWindowByClass(const char* className) {
    // A null class name returns nullptr without taking the lock.
    if (!className)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(className);
    return it == registry.windows.end() ? nullptr : it->second;
}

}  // namespace zorva
