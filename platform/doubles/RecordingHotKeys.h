#pragma once
// HotKeys double: records every call as a line and grabs nothing.
// User-interface thread only.

#include <string>
#include <vector>

#include "platform/HotKeys.h"

namespace zorva {

class RecordingHotKeys : public HotKeys {
public:
    // With `hasUnregisterFunc1` the system offers "UnregisterFunc1".
    explicit RecordingHotKeys(bool hasUnregisterFunc1 = false)
        : hasUnregisterFunc1_(hasUnregisterFunc1) {}

    UnregisterFunction FindUnregisterFunc1() override;
    bool RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                        std::uint32_t key) override;
    bool UnregisterHotKey(WindowHandle window, int id) override;

    // "lookup", "unregisterfunc1 MOD KEY", "register ID MOD KEY",
    // "unregister ID", in the order of the calls.
    const std::vector<std::string>& Calls() const { return calls_; }
    // The window of the latest register or unregister.
    WindowHandle LastWindow() const { return lastWindow_; }
    void Clear() { calls_.clear(); }

private:
    const bool hasUnregisterFunc1_;
    std::vector<std::string> calls_;
    WindowHandle lastWindow_ = nullptr;
};

}  // namespace zorva
