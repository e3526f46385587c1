// zorva-reg: reads and writes the settings store from the shell.

#include <iostream>
#include <string>
#include <vector>

#include "tools/zorva-reg/RegCommands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = zorva::RunZorvaReg(arguments, std::cout, std::cerr);
    std::cout.flush();
    return std::cout.good() ? status : zorva::EXIT_FAILED;
}
