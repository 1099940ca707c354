#pragma once

#include <string>

#include "station/station.h"

namespace tovirel::posix {

// The status of a window start whose module could not be loaded.
inline constexpr int kWindowModuleNotLoaded = 10;

// The window program from its module, which only the window loads: the
// commands without a window map no X, font or toolkit library. The module
// is found from the program's own executable, as the page's is. When it
// cannot be loaded, the error stream says which and why, and the status is
// kWindowModuleNotLoaded; else the window program's own.
int runWindowFromModule(const std::string& title, const station::ServiceRequest& services);

}  // namespace tovirel::posix
