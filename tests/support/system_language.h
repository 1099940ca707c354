#pragma once

#include <optional>

#include "i18n/i18n.h"

namespace tovirel::testing_support {

// The machine's language for one test, as the program sets it from the
// environment at start, whatever the machine running the tests speaks. A
// settings file without a Language key leaves it in force.
class SystemLanguage {
public:
    explicit SystemLanguage(i18n::Language language) {
        i18n::setSystemLanguage(language);
        i18n::setChosenLanguage(std::nullopt);
    }
    ~SystemLanguage() {
        i18n::setSystemLanguage(i18n::kFallbackLanguage);
        i18n::setChosenLanguage(std::nullopt);
    }
    SystemLanguage(const SystemLanguage&) = delete;
    SystemLanguage& operator=(const SystemLanguage&) = delete;
};

}  // namespace tovirel::testing_support
