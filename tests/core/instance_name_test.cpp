#include "settings/instance_name.h"

#include <gtest/gtest.h>

#include <set>

namespace tovirel {
namespace {

TEST(InstanceNameTest, IsShortAndMadeOfSafeCharacters) {
    for (const char* path : {"", "/home/ham/.config/tovirel/tovirel.ini", "C:\\Радио\\Tovirel\\tovirel.INI"}) {
        SCOPED_TRACE(path);
        const std::string name = instanceName(path);
        ASSERT_EQ(name.size(), 24u);
        EXPECT_TRUE(name.starts_with("tovirel-"));
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 8), std::string::npos) << name;
    }
}

TEST(InstanceNameTest, TheSamePathGivesTheSameNameAndOthersDiffer) {
    const char* paths[] = {"/a/tovirel/tovirel.ini", "/b/tovirel/tovirel.ini", "/a/tovirel/tovirel.ini ",
                           "/A/tovirel/tovirel.ini", "D:\\Tovirel\\TOVIREL.INI", "E:\\Tovirel\\TOVIREL.INI"};
    std::set<std::string> names;
    for (const char* path : paths) {
        EXPECT_EQ(instanceName(path), instanceName(std::string(path)));
        names.insert(instanceName(path));
    }
    EXPECT_EQ(names.size(), std::size(paths));
}

TEST(InstanceNameTest, KnownValue) {
    // FNV-1a 64 of "a", so the name never changes between versions.
    EXPECT_EQ(instanceName("a"), "tovirel-af63dc4c8601ec8c");
}

}  // namespace
}  // namespace tovirel
