/*
 * Runs the launcher application and returns its exit code.
 */
#include "launcher/CLauncherApp.h"

int main(int argc, char** argv) {
    zorva::CLauncherApp app;
    return app.Run(argc, argv);
}
