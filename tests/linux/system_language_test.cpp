#include "linux/system_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tovirel::posix {
namespace {

using i18n::Language;

TEST(LanguageOfEnvironment, TheFirstSetAndNonEmptyOfTheFourVariablesDecides) {
    const struct {
        std::map<std::string, std::string> environment;
        Language expected;
    } cases[] = {
        {{}, Language::en},
        {{{"LANG", "ru_RU.UTF-8"}}, Language::ru},
        {{{"LANG", "en_US.UTF-8"}}, Language::en},
        {{{"LANG", "C.UTF-8"}}, Language::en},
        {{{"LANG", "C"}}, Language::en},
        {{{"LANGUAGE", "en"}, {"LANG", "ru_RU.UTF-8"}}, Language::en},
        {{{"LANGUAGE", "ru"}, {"LANG", "C.UTF-8"}}, Language::ru},
        {{{"LANGUAGE", "ru:en"}}, Language::ru},
        {{{"LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, Language::ru},
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::ru},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, Language::en},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::ru},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, Language::en},
        // A locale that is surely not installed reads by its name all the same.
        {{{"LANG", "ru_XX.NOSUCH-CHARSET"}}, Language::ru},
        // Only these four speak.
        {{{"LC_CTYPE", "ru_RU.UTF-8"}, {"LC_TIME", "ru_RU.UTF-8"}}, Language::en},
    };
    for (const auto& c : cases) {
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        std::string described;
        for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
        EXPECT_EQ(languageOfEnvironment(lookup), c.expected) << described;
    }
}

}  // namespace
}  // namespace tovirel::posix
