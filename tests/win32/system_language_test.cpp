#include "win32/system_language.h"

#include <gtest/gtest.h>

namespace tovirel::win32 {
namespace {

using i18n::Language;

TEST(LanguageOfUiLanguage, RussianIsRussianAndEveryOtherEnglish) {
    const struct {
        LANGID uiLanguage;
        Language expected;
    } cases[] = {
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), Language::ru},
        {0x0819, Language::ru},  // Russian (Moldova)
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), Language::en},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), Language::en},
        {MAKELANGID(LANG_UKRAINIAN, SUBLANG_UKRAINIAN_UKRAINE), Language::en},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), Language::en},
        {0, Language::en},
    };
    for (const auto& c : cases) EXPECT_EQ(languageOfUiLanguage(c.uiLanguage), c.expected) << c.uiLanguage;
}

// The system's own texts are asked for in the catalog's language.
TEST(UiLanguageOf, EachCatalogGetsItsMainLocalesLanguage) {
    const struct {
        Language language;
        LANGID expected;
    } cases[] = {
        {Language::ru, MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA)},
        {Language::en, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uiLanguageOf(c.language), c.expected) << static_cast<int>(c.language);
        EXPECT_EQ(languageOfUiLanguage(uiLanguageOf(c.language)), c.language);
    }
}

}  // namespace
}  // namespace tovirel::win32
