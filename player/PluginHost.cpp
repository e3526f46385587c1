/*
 * Finds general-purpose plug-ins in a folder, loads each with dlopen and hands it the player
 * window before calling its init. A plug-in that fails at any step is closed again and reported
 * through report_, and the rest still load. Loaded plug-ins are kept with their library handle and
 * record, and UnloadAll calls each quit before closing its library, newest first.
 */
#include "player/PluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "protocol/AnsiText.h"

namespace zorva {

std::vector<std::string> PluginFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Needs at least one character between prefix and suffix: "gen_.so" has seven and is
        // skipped.
        if (name.size() > 7 && name.starts_with("gen_") && name.ends_with(".so"))
            files.push_back(it->path().string());
    }
    // Sorted so that plug-ins load in the order of their paths.
    std::sort(files.begin(), files.end());
    return files;
}

PluginHost::PluginHost(HWND window, std::function<void(const std::string&)> report)
    : window_(window), report_(std::move(report)) {}

PluginHost::~PluginHost() {
    UnloadAll();
}

int PluginHost::LoadFolder(const std::string& folder) {
    int loaded = 0;
    for (const auto& file : PluginFiles(folder))
        loaded += Load(file) ? 1 : 0;
    return loaded;
}

bool PluginHost::Load(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    auto skip = [&](const std::string& why) {
        if (report_)
            report_("Plug-in " + name + " übersprungen: " + why);
        return false;
    };
    // Clears any stale error, so the text read after a failed dlopen is this call's.
    dlerror();
    // RTLD_NOW makes a missing symbol fail here rather than at its first call.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        return skip(why ? why : "kann nicht geladen werden");
    }
    auto fail = [&](const std::string& why) {
        dlclose(library);
        return skip(why);
    };
    auto entry = reinterpret_cast<PluginEntryFunction>(dlsym(library, PLUGIN_ENTRY_POINT));
    if (!entry)
        return fail(std::string("kein Einsprungpunkt ") + PLUGIN_ENTRY_POINT);
    PluginRecord* record = entry();
    if (!record)
        return fail("kein Plug-in-Eintrag");
    if (record->version != PLUGIN_RECORD_VERSION) {
        char text[64];
        std::snprintf(text, sizeof text, "Version 0x%X statt 0x%X", record->version,
                      PLUGIN_RECORD_VERSION);
        return fail(text);
    }
    if (!record->init)
        return fail("keine init-Funktion");
    // Set before init, which may already use the window.
    record->playerWindow = window_;
    record->moduleInstance = library;
    const int result = record->init();
    if (result != 0)
        return fail("init meldet " + std::to_string(result));
    plugins_.push_back({file, AnsiToUtf8(record->description ? record->description : name),
                        std::unique_ptr<void, LibraryClose>(library), record});
    return true;
}

std::vector<std::string> PluginHost::Descriptions() const {
    std::vector<std::string> descriptions;
    for (const auto& plugin : plugins_)
        descriptions.push_back(plugin.description);
    return descriptions;
}

void PluginHost::Configure(std::size_t index) {
    if (index < plugins_.size() && plugins_[index].record->config)
        plugins_[index].record->config();
}

void PluginHost::UnloadAll() {
    while (!plugins_.empty()) {
        // Moved out first, newest first; quit runs before dlclose because its code lives in the
        // library.
        Loaded plugin = std::move(plugins_.back());
        plugins_.pop_back();
        if (plugin.record->quit)
            plugin.record->quit();
        plugin.library.reset();
    }
}

void PluginHost::LibraryClose::operator()(void* library) const {
    dlclose(library);
}

}  // namespace zorva
