#pragma once

#include <string>

#include "station/station.h"

namespace tovirel::fltk {

// The status of a window start that found `tovirel serve` holding its
// settings file.
inline constexpr int kWindowSettingsHeld = 9;

// Opens the X display, shows the main window and runs it until closed, then saves.
// The frequency service runs beside it when the settings' Rigctl key or
// --rigctl enables it, for those RigctlAllow or --rigctl-allow let in, and
// the phone's page when the Web key or --web does.
// 0 as the Windows program, also when a window already running with the
// same settings was brought forward instead; 1 when there is no display to
// show it on; kWindowSettingsHeld.
// `services`: the command line's --rigctl, --rigctl-allow and --web, for this run only.
int runWindowProgram(const std::string& title, const station::ServiceRequest& services = {});

}  // namespace tovirel::fltk
