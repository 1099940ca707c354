#include "web/language.h"

#include <gtest/gtest.h>

#include "tests/support/pinned_language.h"

namespace tovirel::web {
namespace {

using i18n::Language;

TEST(PageLanguage, TheBrowsersBestWeightedLanguageACatalogSpeaks) {
    testing_support::PinnedLanguage pinned(Language::ru);
    struct Case {
        std::string_view header;
        Language language;
    };
    const Case cases[] = {
        {"ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7", Language::ru},
        {"en-GB,en;q=0.9,ru;q=0.8", Language::en},
        {"de-DE,de;q=0.9,ru;q=0.5", Language::ru},
        {"de", Language::en},
        {"", Language::en},
        {"en;q=0.3, ru;q=0.8", Language::ru},
        {"RU", Language::ru},
        {"ru;q=0", Language::en},
        {"ru;q=2", Language::en},
        {"ru;q=abc,en;q=0.1", Language::en},
        {"rus,en", Language::en},
        {"*;q=0.5,ru", Language::ru},
        {",,,;;;", Language::en},
    };
    for (const Case& c : cases) EXPECT_EQ(pageLanguage(c.header), c.language) << c.header;
}

TEST(PageLanguage, TheSettingsKeyWins) {
    testing_support::PinnedLanguage pinned(Language::en);
    i18n::setChosenLanguage(Language::ru);
    EXPECT_EQ(pageLanguage("en"), Language::ru);
    i18n::setChosenLanguage(Language::en);
    EXPECT_EQ(pageLanguage("ru"), Language::en);
}

}  // namespace
}  // namespace tovirel::web
