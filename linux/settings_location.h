#pragma once

#include <string>

namespace tovirel::posix {

// $XDG_CONFIG_HOME/tovirel/tovirel.ini, or ~/.config/tovirel/tovirel.ini
// when that is unset or not an absolute path.
std::string settingsFilePath();

}  // namespace tovirel::posix
