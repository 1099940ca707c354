#pragma once

#include <string>
#include <vector>

namespace tovirel::posix {

// The serial ports present, as the port box lists them: real UARTs first
// (ttyS, ttyAMA), then USB adapters (ttyUSB, ttyACM), each by number; each
// under its stable /dev/serial/by-id name where one exists, else its /dev
// name. The roots are parameters so a test can build a tree of its own.
std::vector<std::string> serialPortNames(const std::string& ttyClassFolder = "/sys/class/tty",
                                         const std::string& deviceFolder = "/dev");

}  // namespace tovirel::posix
