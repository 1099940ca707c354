#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "linux/headless_session.h"
#include "tuning/channel_plan.h"

namespace tovirel::posix {

// Exit statuses of `tovirel tune`.
enum TuneStatus : int {
    kTuneSent = 0,
    kTuneBadCommandLine = 2,
    kTuneNoSuchChannel = 3,
    kTunePortNotOpened = 4,
    kTunePortNotConfigured = 5,
    kTuneBreakRefused = 6,
    kTuneSettingsNotSaved = 7,
};

// The lines `tovirel --help` shows for the command.
extern const std::string_view kTuneHelp;

struct ChannelChoice {
    BandNumber band = 0;
    int channel = 0;
    bool operator==(const ChannelChoice&) const = default;
};

// The channel whose centre frequency a text names in MHz, with a point or a
// comma: "7.16", "7,16", "7.160", "14.1" all name a channel; "7.17" and
// "7160" do not.
std::optional<ChannelChoice> channelForFrequency(std::string_view text);

// `tovirel tune FREQ [--port PATH]`; args are those after "tune". Tunes the
// channel as its button would, with the saved crystal, the power on, and
// keeps the band and channel in the settings file for the window's next start.
int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err);
// The same over a port and a port list of the caller's.
int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, SerialPort& port, const PortLister& listPorts);

}  // namespace tovirel::posix
