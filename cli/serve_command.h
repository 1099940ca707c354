#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tovirel::cli {

// Exit statuses of `tovirel serve`.
enum ServeStatus : int {
    kServeEnded = 0,
    kServeBadCommandLine = 2,
    kServeSettingsNotSaved = 7,
    kServeCannotListen = 8,
    // The window or another `tovirel serve` holds the settings file.
    kServeSettingsHeld = 9,
};

// The lines `tovirel --help` shows for the command.
std::string serveHelp();

// `tovirel serve [--rigctl[=PORT]] [--rigctl-allow=LIST] [--port PATH]`;
// args are those after "serve". Runs the frequency service with no window
// until an end signal, then saves the band and channel the clients chose.
int runServeCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                    std::ostream& err);

}  // namespace tovirel::cli
