#include "linux/system_language.h"

#include <cstdlib>

namespace tovirel::posix {

i18n::Language languageOfEnvironment(const EnvironmentLookup& lookup) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') return i18n::languageOfLocale(value);
    }
    return i18n::kFallbackLanguage;
}

i18n::Language systemLanguage() {
    return languageOfEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace tovirel::posix
