#pragma once

#include <string>

namespace tovirel::win32 {

// The full path of the running program, from the system.
std::string executablePath();

}  // namespace tovirel::win32
