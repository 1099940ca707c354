#include "i18n/i18n.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tovirel::i18n {
namespace {

// Each test leaves the process's language as it found it: the fallback,
// nothing chosen.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override {
        setSystemLanguage(kFallbackLanguage);
        setChosenLanguage(std::nullopt);
    }
};

TEST(Fill, PutsEachArgumentWhereItsNumberStands) {
    struct Case {
        std::string_view pattern;
        std::vector<std::string_view> args;
        std::string expected;
    };
    const Case cases[] = {
        {"Порт {0} снова открыт.", {"/dev/ttyUSB0"}, "Порт /dev/ttyUSB0 снова открыт."},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"{0} and {0}", {"x"}, "x and x"},
        {"no placeholders", {"x"}, "no placeholders"},
        {"{0}", {""}, ""},
        {"{2} has no argument", {"a"}, "{2} has no argument"},
        {"{x} {} {0", {"a"}, "{x} {} {0"},
        {"ends with {", {"a"}, "ends with {"},
        {"{0}{1}", {"{1}", "z"}, "{1}z"},
    };
    for (const Case& c : cases) {
        std::string filled;
        switch (c.args.size()) {
            case 1: filled = fill(c.pattern, {c.args[0]}); break;
            case 2: filled = fill(c.pattern, {c.args[0], c.args[1]}); break;
        }
        EXPECT_EQ(filled, c.expected) << c.pattern;
    }
}

TEST(LanguageOfLocale, TakesTheLeadingLanguageCode) {
    const struct {
        std::string_view name;
        Language expected;
    } cases[] = {
        {"ru_RU.UTF-8", Language::ru}, {"ru_UA.KOI8-U", Language::ru}, {"ru", Language::ru},
        {"ru-RU", Language::ru},       {"ru:en", Language::ru},        {"RU_ru", Language::ru},
        {"ru@latin", Language::ru},    {"en_US.UTF-8", Language::en},  {"en:ru", Language::en},
        {"C", Language::en},           {"C.UTF-8", Language::en},      {"POSIX", Language::en},
        {"de_DE.UTF-8", Language::en}, {"", Language::en},             {"rus", Language::en},
        {"r", Language::en},
    };
    for (const auto& c : cases) EXPECT_EQ(languageOfLocale(c.name), c.expected) << c.name;
}

// As a load of the settings chooses: the key's language when it names a
// catalog, else the system's.
TEST_F(LanguageTest, TheKeyWinsWhenItNamesACatalog) {
    const struct {
        std::optional<std::string_view> key;
        Language system;
        Language expected;
    } cases[] = {
        {std::nullopt, Language::ru, Language::ru}, {std::nullopt, Language::en, Language::en},
        {"en", Language::ru, Language::en},         {"ru", Language::en, Language::ru},
        {"", Language::ru, Language::ru},           {"de", Language::ru, Language::ru},
        {"RU", Language::en, Language::en},         {"ru_RU", Language::en, Language::en},
    };
    for (const auto& c : cases) {
        setSystemLanguage(c.system);
        setChosenLanguage(c.key ? languageNamed(*c.key) : std::nullopt);
        EXPECT_EQ(currentLanguage(), c.expected) << c.key.value_or("(none)");
    }
}

TEST_F(LanguageTest, AChoiceOutranksTheSystemUntilItIsCleared) {
    EXPECT_EQ(currentLanguage(), kFallbackLanguage);
    setSystemLanguage(Language::ru);
    EXPECT_EQ(currentLanguage(), Language::ru);
    setChosenLanguage(Language::en);
    EXPECT_EQ(currentLanguage(), Language::en);
    setSystemLanguage(Language::ru);
    EXPECT_EQ(currentLanguage(), Language::en);
    setChosenLanguage(std::nullopt);
    EXPECT_EQ(currentLanguage(), Language::ru);
}

TEST_F(LanguageTest, TextIsTheCurrentLanguagesWithItsPlaceholdersFilled) {
    setChosenLanguage(Language::ru);
    EXPECT_EQ(text(Msg::PortMissing, "COM3"), "Порт COM3 отсутствует, или занят!");
    EXPECT_EQ(text(Msg::PortLost, std::string("COM12")), "Порт COM12 отключён или не отвечает.");
    EXPECT_EQ(text(Msg::PortStateCallFailed, "SetCommState", 87), "SetCommState: ошибка 87");
    setChosenLanguage(Language::en);
    EXPECT_EQ(text(Msg::PortMissing, "COM3"), "Port COM3 is missing or in use!");
    EXPECT_EQ(text(Msg::PortStateCallFailed, "GetCommState", -5), "GetCommState failed with error -5");
    EXPECT_EQ(text(Msg::PortNotOpen), "Port not open!");
}

// The {N} in a text, sorted, each as often as it stands there.
std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') {
            found.emplace_back(text.substr(i, 3));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Catalogs, EveryMessageHasEveryLanguageWithTheSamePlaceholders) {
    ASSERT_GE(kLanguageCount, 2u);
    for (std::size_t m = 0; m < kMessageCount; ++m) {
        if (!kMessageBuiltIn[m]) continue;
        const auto message = static_cast<Msg>(m);
        const std::string_view source = catalogText(Language::ru, message);
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            const auto language = static_cast<Language>(l);
            const std::string_view translated = catalogText(language, message);
            SCOPED_TRACE(std::string(kMessageNames[m]) + " in " + std::string(kLanguageCodes[l]));
            EXPECT_FALSE(translated.empty());
            EXPECT_EQ(placeholders(translated), placeholders(source));
            EXPECT_EQ(std::count(translated.begin(), translated.end(), '\n'),
                      std::count(source.begin(), source.end(), '\n'));
        }
    }
}

TEST(Catalogs, EveryCatalogIsNamedByItsCode) {
    for (std::size_t l = 0; l < kLanguageCount; ++l) {
        EXPECT_EQ(languageNamed(kLanguageCodes[l]), static_cast<Language>(l)) << kLanguageCodes[l];
    }
    EXPECT_EQ(kLanguageCodes[static_cast<std::size_t>(kFallbackLanguage)], "en");
}

}  // namespace
}  // namespace tovirel::i18n
