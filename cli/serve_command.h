#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "rigctl/service_setting.h"

namespace tovirel::posix {

// Exit statuses of `tovirel serve`.
enum ServeStatus : int {
    kServeEnded = 0,
    kServeBadCommandLine = 2,
    kServeSettingsNotSaved = 7,
    kServeCannotListen = 8,
};

// The lines `tovirel --help` shows for the command.
extern const std::string_view kServeHelp;

// The `--rigctl[=PORT]` option's text as a setting: the option alone names
// the default port. None for any other argument.
std::optional<std::string> rigctlOptionText(std::string_view argument);

// Where the service listens: the option wins over the settings key.
rigctl::ServiceSetting chosenServiceSetting(const std::optional<std::string>& option,
                                            const std::optional<std::string>& key);

// `tovirel serve [--rigctl[=PORT]] [--port PATH]`; args are those after
// "serve". Runs the frequency service with no window until SIGINT or
// SIGTERM, then saves the band and channel the clients chose.
int runServeCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                    std::ostream& err);

}  // namespace tovirel::posix
