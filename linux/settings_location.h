#pragma once

#include <string>

#include "settings/settings_file.h"

namespace tovirel::posix {

// The Linux program's settings file: $XDG_CONFIG_HOME/tovirel/tovirel.ini,
// or ~/.config/tovirel/tovirel.ini when that is unset, empty or relative.
// Either value may be null. The store makes the folder when it saves.
std::string settingsLocation(const char* xdgConfigHome, const char* home);

// The same from this process's environment; without $HOME, the home folder
// the user database names.
std::string settingsLocation();

// Linux keeps the port by its path, since the port box lists whatever
// adapters are plugged in, and a new file's lines end in LF.
inline constexpr SettingsFormat kSettingsFormat{SettingsFormat::Ports::DevicePaths, "\n"};

}  // namespace tovirel::posix
