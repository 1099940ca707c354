#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "settings/instance_lock.h"
#include "tuning/channel_plan.h"

namespace tovirel::cli {

// Exit statuses of `tovirel tune`; those of opening the port are openingStatus's.
enum TuneStatus : int {
    kTuneSent = 0,
    // Also a frequency that is no number, or one in hertz or kilohertz.
    kTuneBadCommandLine = 2,
    kTuneNoSuchChannel = 3,
    // Also no port named and none saved.
    kTunePortNotOpened = 4,
    kTunePortNotConfigured = 5,
    kTuneBreakRefused = 6,
    kTuneSettingsNotSaved = 7,
};

// The lines `tovirel --help` shows for the command.
std::string tuneHelp();

// `tovirel tune FREQ [--port PATH]`; args are those after "tune". Tunes the
// channel as its button would, with the saved crystal, the power on, and
// keeps the band and channel in the settings file for the window's next start.
int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err);

// What the command asks of the system, so a test can stand in for it.
struct TuneCommandSystem {
    SerialPort& port;
    // The program of this user holding the settings file (the window or
    // `tovirel serve`), if one runs; none given, nobody is asked.
    std::function<std::optional<SettingsOwner>()> owner = {};
    // Whether the holder's port and the one asked for are one device.
    std::function<bool(const std::string& held, const std::string& asked)> sameDevice = {};
};

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, const TuneCommandSystem& system);

}  // namespace tovirel::cli
