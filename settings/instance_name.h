#pragma once

#include <string>
#include <string_view>

namespace tovirel {

// The name under which the window program that holds a settings file can be
// found: "tovirel-" and 16 hex digits hashed from the file's path, short and
// valid as a mutex or socket name. The caller folds case where the file
// system does.
std::string instanceName(std::string_view settingsPath);

}  // namespace tovirel
