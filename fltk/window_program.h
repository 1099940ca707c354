#pragma once

#include <optional>
#include <string>

#include "rigctl/service_setting.h"

namespace tovirel::fltk {

// The status of a window start that found `tovirel serve` holding its
// settings file.
inline constexpr int kWindowSettingsHeld = 9;

// The command line's --rigctl and --web, for this run only.
struct WindowOptions {
    std::optional<rigctl::RigctlOption> rigctl;
    std::optional<rigctl::ListenOption> web;
};

// Opens the X display, shows the main window and runs it until closed, then saves.
// The frequency service runs beside it when the settings' Rigctl key or the
// option enables it, and the phone's page when the Web key or --web does.
// 0 as the Windows program, also when a window already running with the
// same settings was brought forward instead; 1 when there is no display to
// show it on; kWindowSettingsHeld.
int runWindowProgram(const std::string& title, const WindowOptions& options = {});

}  // namespace tovirel::fltk
