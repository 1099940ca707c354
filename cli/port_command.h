#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/serial_link.h"
#include "linux/port_catalog.h"
#include "settings/instance_lock.h"

namespace tovirel::cli {

// Exit statuses of `tovirel port`; those of opening the port are openingStatus's.
enum PortStatus : int {
    kPortDone = 0,
    kPortBadCommandLine = 2,
    // Missing, busy, not a serial port, not permitted, or the settings' holder runs.
    kPortNotOpened = 4,
    kPortNotConfigured = 5,
    kPortSettingsNotSaved = 7,
};

// The lines `tovirel --help` shows for the command.
std::string portHelp();

// What the command asks of the system, so a test can stand in for it.
struct PortCommandSystem {
    SerialPort& port;
    std::function<std::vector<posix::SerialPortInfo>()> listPorts;
    // The program of this user holding the settings file, if one runs.
    std::function<std::optional<SettingsOwner>()> owner;
    // Whether two port names lead to the same device.
    std::function<bool(const std::string&, const std::string&)> sameDevice;
};

// `tovirel port [PATH]`; args are those after "port". Without PATH, lists
// the serial ports present and what each is, the chosen one marked. With
// it, opens PATH as the window would, closes it again and keeps it as the
// window's port; never while the window or `tovirel serve` holds the
// settings file, which would write its own port over it.
int runPortCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err);
int runPortCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, const PortCommandSystem& system);

}  // namespace tovirel::cli
