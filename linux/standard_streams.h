#pragma once

#include <ostream>
#include <string_view>

namespace tovirel::posix {

// The process's standard output and error as C++ streams, made the first
// time a command asks for them. <iostream>'s own are made at every start,
// and with them the classic locale's facets: half a MiB that a window's
// start never needs.
std::ostream& standardOutput();
std::ostream& standardError();

// A line on standard error, with no stream made for it.
void sayOnStandardError(std::string_view line);

}  // namespace tovirel::posix
