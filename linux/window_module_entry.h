#pragma once

#include <string>

#include "station/station.h"

// The one name the window's module exports: runs the window program
// (fltk/window_program.h) and gives its exit status. The module carries
// the window and FLTK, with the X and font libraries they need; the core
// it stands on is the program's own, exported to it, so there is one
// language, one catalog and one of every other state.
extern "C" int tovirel_run_window(const std::string& title, const tovirel::station::ServiceRequest& services);

namespace tovirel::posix {

inline constexpr const char* kWindowModuleEntry = "tovirel_run_window";
using RunWindow = decltype(&tovirel_run_window);

}  // namespace tovirel::posix
