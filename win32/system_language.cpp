#include "win32/system_language.h"

#include <string>

#include "win32/wide_text.h"

namespace tovirel::win32 {

i18n::Language languageOfUiLanguage(LANGID uiLanguage) {
    // Its ISO 639 code ("ru"), so that a new catalog needs no table here.
    char code[16] = {};
    const LCID locale = MAKELCID(uiLanguage, SORT_DEFAULT);
    if (GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, code, sizeof code) == 0) return i18n::kFallbackLanguage;
    return i18n::languageOfLocale(code);
}

// A neutral name ("ru") gives its main locale's language (0x0419).
LANGID uiLanguageOf(i18n::Language language) {
    const std::wstring code = widen(i18n::kLanguageCodes[static_cast<std::size_t>(language)]);
    return LANGIDFROMLCID(LocaleNameToLCID(code.c_str(), 0));
}

i18n::Language systemLanguage() { return languageOfUiLanguage(GetUserDefaultUILanguage()); }

}  // namespace tovirel::win32
