// `tovirel tune …` without the window's program: the settings file where
// the program keeps it under XDG_CONFIG_HOME, which the tests always set.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "linux/tune_command.h"

int main(int argc, char** argv) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (argc < 2 || std::string(argv[1]) != "tune" || configHome == nullptr) {
        std::cerr << "usage: XDG_CONFIG_HOME=FOLDER tune_driver tune FREQ [--port PATH]\n";
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    return tovirel::posix::runTuneCommand(args, std::string(configHome) + "/tovirel/tovirel.ini", std::cout,
                                          std::cerr);
}
