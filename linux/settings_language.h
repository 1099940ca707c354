#pragma once

#include <string>

namespace tovirel::posix {

// Makes the settings file's Language key, when it names a catalog, the
// language of all the program says from here on, before anything else is
// read or told: even the usage of a wrong command line. Only reads the file.
void chooseLanguageOfSettings(const std::string& settingsPath);

}  // namespace tovirel::posix
