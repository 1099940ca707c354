#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace tovirel::win32 {

// Port numbers Windows hands out to serial ports.
inline constexpr unsigned kHighestComNumber = 255;

// The port box's list, each port shown by its name: COM1 to COM13, whose
// places the settings' Item counts.
inline constexpr std::array<std::string_view, kComListLength> kComPortList = {
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10", "COM11", "COM12", "COM13",
};

// The names Windows lists as serial ports: virtual and USB ports whose
// drivers chose names other than COMn.
class ListedSerialPorts {
public:
    virtual ~ListedSerialPorts() = default;
    virtual std::vector<std::string> names() const = 0;
};

// The values under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, where every serial
// port driver enters its port; read afresh each time, so an adapter plugged
// in while the program runs is found.
class RegistrySerialPorts : public ListedSerialPorts {
public:
    std::vector<std::string> names() const override;
};

const ListedSerialPorts& registrySerialPorts();

// The device a port box text names, one trailing colon dropped: COM and a
// port number, or a name Windows lists as a serial port. Anything else (NUL,
// CON, a disk, a path) is never handed to the system.
std::optional<std::string> deviceNameFor(std::string_view portBoxText, const ListedSerialPorts& listed);

}  // namespace tovirel::win32
