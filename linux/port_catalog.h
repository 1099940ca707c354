#pragma once

#include <string>
#include <vector>

namespace tovirel::posix {

// A serial port present and what the system says it is.
struct SerialPortInfo {
    // As the port box lists it.
    std::string path;
    // The USB device's product and maker, "" when not told.
    std::string product;
    std::string manufacturer;
    // The kernel driver behind the port, "" when none is told.
    std::string driver;
};

// The serial ports present, as the port box lists them: those with a stable
// /dev/serial/by-id name first, under it, then the others under their /dev
// name; within each, real UARTs (ttyS, ttyAMA) before USB adapters (ttyUSB,
// ttyACM), each by number. The roots are parameters so a test can build a
// tree of its own.
std::vector<SerialPortInfo> serialPorts(const std::string& ttyClassFolder = "/sys/class/tty",
                                        const std::string& deviceFolder = "/dev");

// Their paths alone.
std::vector<std::string> serialPortNames(const std::string& ttyClassFolder = "/sys/class/tty",
                                         const std::string& deviceFolder = "/dev");

}  // namespace tovirel::posix
