#include "linux/settings_location.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovirel::posix {
namespace {

TEST(SettingsLocation, FollowsTheXdgConfigFolder) {
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/op/.cfg", "/home/op", "/home/op/.cfg/tovirel/tovirel.ini"},
        {"/home/op/.cfg/", "/home/op", "/home/op/.cfg/tovirel/tovirel.ini"},
        {nullptr, "/home/op", "/home/op/.config/tovirel/tovirel.ini"},
        {"", "/home/op", "/home/op/.config/tovirel/tovirel.ini"},
        {"relative/cfg", "/home/op/", "/home/op/.config/tovirel/tovirel.ini"},
        {"/", "/home/op", "/tovirel/tovirel.ini"},
        {nullptr, "/", "/.config/tovirel/tovirel.ini"},
        {nullptr, nullptr, "./.config/tovirel/tovirel.ini"},
        {nullptr, "", "./.config/tovirel/tovirel.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
        EXPECT_EQ(settingsLocation(c.xdgConfigHome, c.home), c.expected);
    }
}

TEST(SettingsLocation, ReadsTheEnvironment) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedXdg ? savedXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/srv/radio-config", 1);
    EXPECT_EQ(settingsLocation(), "/srv/radio-config/tovirel/tovirel.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsLocation(), settingsLocation(nullptr, std::getenv("HOME")));
    if (savedXdg != nullptr) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace tovirel::posix
