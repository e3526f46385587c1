// zorvactl: a scriptable client for the gen_Zorva plug-in.

#include <signal.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/zorvactl/CtlCommands.h"
#include "tools/zorvactl/CtlWakeup.h"

namespace {

// Set before the handlers are installed; read by them only.
std::atomic<zorva::CtlInterrupt*> interruptTarget{nullptr};

// Does nothing while no target is set. Request only stores an atomic and writes to a pipe, both
// usable inside a handler.
extern "C" void OnSignal(int) {
    if (zorva::CtlInterrupt* interrupt = interruptTarget.load()) {
        interrupt->Request();
    }
}

}  // namespace

int main(int argc, char** argv) {
    zorva::CtlInterrupt interrupt;
    interruptTarget = &interrupt;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = zorva::RunZorvactl(arguments, std::cout, std::cerr, &interrupt);
    std::cout.flush();
    // Cleared before `interrupt` goes out of scope, so a late signal never reaches a destroyed
    // object.
    interruptTarget = nullptr;
    return std::cout.good() ? status : zorva::CTL_EXIT_NO_CONNECTION;
}
