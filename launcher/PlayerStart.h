#pragma once
// Finding and starting the player. Callable from any thread.

#include <string>

namespace zorva {

// Appended to the player's folder as it stands, without adding or removing
// a separator.
inline constexpr const char* PLAYER_PROGRAM_SUFFIX = "/zorva-player";

// True while a player window exists (the player host holds its window
// class's lock).
bool IsPlayerRunning();

// The program to start for the player's folder (a file-system path);
// empty for an empty folder.
std::string PlayerProgramPath(const std::string& folder);

// Reads the player's folder (default value of HKCU\Software\Winamp) and
// starts the player from it. True when a process was started; nobody is
// told either way.
bool StartPlayer();

// Starts the program at `path` (not split at blanks) as a new process,
// without arguments, with this process's environment and working directory,
// without a shell, and without any descriptor beyond 0-2. Does not wait.
// True when the process was started.
bool RunProcess(const std::string& path);

// The launcher never waits for what it starts: have the kernel reap every
// child at its exit so that no zombie stays. Process-wide; main thread,
// before any thread starts. False when it could not be arranged.
bool ReapChildrenAutomatically();

}  // namespace zorva
