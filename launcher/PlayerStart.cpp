#include "launcher/PlayerStart.h"

#include <signal.h>
#include <spawn.h>

#include <vector>

#include "common/PlayerFolder.h"
#include "platform/PlayerWindowApi.h"
#include "platform/WindowClassLock.h"

extern char** environ;

namespace zorva {

bool IsPlayerRunning() {
    return WindowClassLock::IsHeld(PLAYER_WINDOW_CLASS);
}

std::string PlayerProgramPath(const std::string& folder) {
    if (folder.empty())
        return {};
    return folder + PLAYER_PROGRAM_SUFFIX;
}

bool StartPlayer() {
    const std::string program = PlayerProgramPath(ReadPlayerFolder());
    if (program.empty())
        return false;
    return RunProcess(program);
}

bool RunProcess(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // Our sockets must not live on in the player: an inherited listener
    // would keep the port from the plug-in.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The player starts with default signal handling and its own process
    // group, so the launcher's settings and a Ctrl+C meant for the launcher
    // do not reach it.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
}

bool ReapChildrenAutomatically() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    action.sa_flags = SA_NOCLDWAIT;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGCHLD, &action, nullptr) == 0;
}

}  // namespace zorva
