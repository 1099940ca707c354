#pragma once

#include <string>

#include "rigctl/service_setting.h"

namespace tovirel::fltk {

// The status of a window start that found `tovirel serve` holding its
// settings file.
inline constexpr int kWindowSettingsHeld = 9;

// Opens the X display, shows the main window and runs it until closed, then saves.
// The frequency service runs beside it when the settings' Rigctl key or
// the command line's --rigctl (for this run only) enables it, for those
// RigctlAllow or --rigctl-allow let in.
// 0 as the Windows program, also when a window already running with the
// same settings was brought forward instead; 1 when there is no display to
// show it on; kWindowSettingsHeld.
int runWindowProgram(const std::string& title, const rigctl::ServiceOptions& serviceOptions = {});

}  // namespace tovirel::fltk
