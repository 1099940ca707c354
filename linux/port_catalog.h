#pragma once

#include <string>
#include <vector>

#include "ui/layout.h"

namespace tovirel::posix {

// A serial port present and what the system says it is.
struct SerialPortInfo {
    // As the port box's text and the settings take it.
    std::string path;
    // The kernel's name for the port, ttyUSB0.
    std::string device;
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
std::vector<SerialPortInfo> serialPorts(const std::string& ttyClassFolder, const std::string& deviceFolder);
// This machine's: under /sys/class/tty and /dev, or the folders that
// TOVIREL_TTY_CLASS_FOLDER and TOVIREL_DEVICE_FOLDER name, where a test
// lays out a machine of its own.
std::vector<SerialPortInfo> serialPorts();

// What a person choosing a port goes by, as `tovirel port` lists it: the
// adapter's own name and its maker, else the driver, else just what it is.
std::string description(const SerialPortInfo& port);

// The port box's list: each port's path, shown by what it is and its
// device, "FT232R USB UART (ttyUSB0)", which tells two alike apart where a
// path would not fit.
std::vector<ui::ListedPort> portBoxList(const std::vector<SerialPortInfo>& ports);

}  // namespace tovirel::posix
