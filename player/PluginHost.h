#pragma once
// Loads general-purpose plug-ins (gen_*.so) and drives their init, config
// and quit. User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlayerWindowApi.h"

namespace zorva {

class PluginHost {
public:
    // `report` receives one line for every library that is skipped.
    PluginHost(HWND window, std::function<void(const std::string&)> report);
    ~PluginHost();  // UnloadAll
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Every gen_*.so in `folder`, in name order: opened, record taken,
    // window and module filled in, init called. Returns how many run.
    int LoadFolder(const std::string& folder);
    bool Load(const std::string& file);

    // Descriptions (UTF-8) of the running plug-ins, in load order.
    std::vector<std::string> Descriptions() const;
    // Calls the config entry of the plug-in at `index` in Descriptions().
    void Configure(std::size_t index);

    // quit, then dlclose, newest first. The caller makes sure that nothing
    // the plug-ins' threads wait for needs this thread any more.
    void UnloadAll();

private:
    struct LibraryClose {
        void operator()(void* library) const;
    };
    struct Loaded {
        std::string file;
        std::string description;
        std::unique_ptr<void, LibraryClose> library;
        PluginRecord* record = nullptr;  // inside the library
    };

    HWND window_;
    std::function<void(const std::string&)> report_;
    std::vector<Loaded> plugins_;
};

// gen_*.so files in `folder`, sorted; empty when it cannot be read.
std::vector<std::string> PluginFiles(const std::string& folder);

}  // namespace zorva
