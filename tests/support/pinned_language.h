#pragma once

#include "i18n/i18n.h"

namespace tovirel::testing_support {

// Speaks one language for a test's life, as a machine set to it would; a
// settings file's Language key still wins while loaded.
class PinnedLanguage {
public:
    explicit PinnedLanguage(i18n::Language language) {
        i18n::setSystemLanguage(language);
        i18n::setChosenLanguage(std::nullopt);
    }
    ~PinnedLanguage() {
        i18n::setSystemLanguage(i18n::kFallbackLanguage);
        i18n::setChosenLanguage(std::nullopt);
    }
    PinnedLanguage(const PinnedLanguage&) = delete;
    PinnedLanguage& operator=(const PinnedLanguage&) = delete;
};

}  // namespace tovirel::testing_support
