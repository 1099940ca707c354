#pragma once

#include <string>

namespace tovirel::posix {

// Opens the X display, shows Form1 and runs it until closed, then saves.
// 0 as the Windows program; 1 when there is no display to show it on.
int runWindowProgram(const std::string& title);

}  // namespace tovirel::posix
