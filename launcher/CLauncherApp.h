#pragma once
// The launcher's application object: prepares the process, runs the window
// until it has ended, and cleans up. Main thread only.

namespace zorva {

class CLauncherApp {
public:
    // Runs the launcher with the program's arguments; returns the exit code.
    // --help, --version, --autostart and --quit do their work and return
    // without a window. 1 when the service thread had not ended within its
    // time at the exit.
    int Run(int argc, char** argv);
};

}  // namespace zorva
