#include "linux/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tovirel::posix {
namespace {

constexpr const char* kRelativePath = "tovirel/tovirel.ini";

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string settingsLocation(const char* xdgConfigHome, const char* home) {
    if (isAbsolute(xdgConfigHome)) return withSlash(xdgConfigHome) + kRelativePath;
    const std::string homeFolder = home != nullptr && home[0] != '\0' ? home : ".";
    return withSlash(homeFolder) + ".config/" + kRelativePath;
}

std::string settingsLocation() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return settingsLocation(std::getenv("XDG_CONFIG_HOME"), home);
}

}  // namespace tovirel::posix
