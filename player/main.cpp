// zorva-player: a small music player that hosts gen_*.so plug-ins.

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlayerWindowApi.h"
#include "platform/qt/Logging.h"
#include "platform/qt/QtTranslations.h"
#include "player/Options.h"
#include "player/PlayerApp.h"
#include "player/Theme.h"
#include "player/WindowRegistry.h"

// For plug-ins: FindWindow inside the player's process.
extern "C" __attribute__((visibility("default"))) HWND zorva_FindWindow(const char* className) {
    return zorva::FindWindowByClass(className);
}

namespace {

std::string ExecutablePath(const char* argv0) {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length))
                      : std::string(argv0);
}

// Runs the program again in this process; our descriptors are
// close-on-exec. By its path, so that it keeps its name (ps names a program
// after the file it was started from); a program replaced since (an update)
// runs in its new version. Returns only when it could not.
void ExecAgain(char* const* arguments, const char* argv0) {
    std::string path = ExecutablePath(argv0);
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    execv(path.c_str(), arguments);
    execv("/proc/self/exe", arguments);
}

void Restart(const std::vector<std::string>& line, const char* argv0) {
    std::vector<char*> arguments;
    for (const auto& argument : line)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ExecAgain(arguments.data(), argv0);
}

// A list of a million entries is some five million small allocations, and
// the kernel faults fresh heap in page by page: glibc puts its heap in 2 MB
// pages, faulted in 512 times less often, only when told before the program
// starts (a restart on a million files serves after some 1.6 s, not 3.4 s).
// So the program starts once more with that said, before anything else runs;
// where it cannot, it runs on as it is.
void UseLargePagesForTheHeap(char** argv) {
    constexpr std::string_view TUNABLE = "glibc.malloc.hugetlb";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::string_view(tunables).find(TUNABLE) != std::string_view::npos)
        return;  // said already, by us or by the user
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += std::string(TUNABLE) + "=1";
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    ExecAgain(argv, argv[0]);
}

}  // namespace

int main(int argc, char** argv) {
    UseLargePagesForTheHeap(argv);
    zorva::RouteLogToQt();
    zorva::PlayerOptions options;
    if (const auto exitCode =
            zorva::ReadProgramCommandLine(argc, argv, zorva::PlayerCommandLine(options)))
        return *exitCode;
    if (options.headless) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (zorva::ShouldRunHeadless(options)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }

    zorva::PlayerRunResult result;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("zorva-player"));
        QApplication::setApplicationVersion(QStringLiteral(ZORVA_VERSION));
        zorva::InstallGermanQtTexts(app);
        QApplication::setQuitOnLastWindowClosed(false);
        zorva::ApplyTheme(app);
        result = zorva::RunPlayer(options, ExecutablePath(argv[0]));
    }
    if (!result.restart)
        return result.exitCode;
    // The run saved its state on the way out; the files it was started
    // with would replace what the new run restores from it.
    Restart(zorva::RestartArguments(options, argv[0]), argv[0]);
    std::perror("zorva-player: Neustart fehlgeschlagen");
    return 1;
}
