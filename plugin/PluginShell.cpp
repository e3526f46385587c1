#include "plugin/PluginShell.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <memory>

#include "platform/qt/EventLoopConditionWait.h"
#include "platform/qt/Logging.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/SystemPowerFactory.h"
#include "plugin/CServerApp.h"
#include "plugin/dialogs/QtSettingsUi.h"
#include "plugin/dialogs/UrlOpener.h"

namespace zorva {

namespace {

std::string OwnProgramPath() {
    std::array<char, PATH_MAX + 1> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
    return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : "";
}

HWND FindWindowInHost(const char* className) {
    const auto find =
        reinterpret_cast<FindWindowFunction>(::dlsym(RTLD_DEFAULT, FIND_WINDOW_SYMBOL));
    return find ? find(className) : nullptr;
}

// Everything the server lives with; the server object is declared last so
// it goes first, before what it uses.
struct Shell {
    explicit Shell(const PluginRecord& record)
        : prompter(MakePrompter()),
          power(MakeSystemPower()),
          settingsUi(*prompter, urlOpener),
          app(ServerEnvironment{.record = &record,
                                .prompter = prompter.get(),
                                .power = power.get(),
                                .settingsUi = &settingsUi,
                                .nameLookup = nullptr,
                                .findWindow = FindWindowInHost,
                                .computerName = {},
                                .tick = {},
                                .programPath = OwnProgramPath(),
                                .handOverLimit = HAND_OVER_LIMIT,
                                .storeWait = &storeWait,
                                .storeWaitLimit = STORE_WAIT_LIMIT}) {}

    std::unique_ptr<Prompter> prompter;
    std::unique_ptr<SystemPower> power;
    DesktopUrlOpener urlOpener;
    QtSettingsUi settingsUi;
    EventLoopConditionWait storeWait;
    CServerApp app;
};

// The plug-in's one application object. Constant-initialised (empty) at
// load, filled at the first entry call, emptied by quit.
std::unique_ptr<Shell> shell;

Shell& TheShell(const PluginRecord& record) {
    if (!shell)
        shell = std::make_unique<Shell>(record);
    return *shell;
}

// Inside a catch: nothing may cross into the host, but the journal hears of it.
void SayCaught(const char* entry) noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        qCWarning(logPlugin, "%s ended early: %s", entry, error.what());
    } catch (...) {
        qCWarning(logPlugin, "%s ended early: an unknown exception", entry);
    }
}

}  // namespace

int PluginShellInit(const PluginRecord& record) noexcept {
    try {
        return TheShell(record).app.Init();
    } catch (...) {
        SayCaught("init");
        return 0;  // the player runs on without the server
    }
}

void PluginShellConfig(const PluginRecord& record) noexcept {
    try {
        TheShell(record).app.Config();
    } catch (...) {
        SayCaught("config");
    }
}

void PluginShellQuit() noexcept {
    try {
        // The workers joined here must not wait for a box that nobody will
        // show. The state is the host's too: leave it as the host set it.
        const bool hostClosed = QtPrompter::CrossThreadBoxesClosed();
        QtPrompter::CloseCrossThreadBoxes(true);
        if (shell)
            shell->app.Quit();
        shell.reset();
        QtPrompter::CloseCrossThreadBoxes(hostClosed);
    } catch (...) {
        SayCaught("quit");
    }
}

}  // namespace zorva
