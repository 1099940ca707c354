#include "linux/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tovirel::posix {
namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    return ".";
}

std::string configFolder() {
    // The XDG rule: a relative value is invalid and is ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
    return homeFolder() + "/.config";
}

}  // namespace

std::string settingsFilePath() { return configFolder() + "/tovirel/tovirel.ini"; }

}  // namespace tovirel::posix
