// zorvactl: a scriptable client for the gen_Zorva plug-in.

#include <signal.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/zorvactl/CtlCommands.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnSignal(int) {
    interrupted = true;
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = zorva::RunZorvactl(arguments, std::cout, std::cerr, &interrupted);
    std::cout.flush();
    return std::cout.good() ? status : zorva::CTL_EXIT_NO_CONNECTION;
}
