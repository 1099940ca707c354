#pragma once

#include <functional>

#include "i18n/i18n.h"

namespace tovirel::posix {

// A variable's value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The language of the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that
// is set and not empty, read from its name alone ("ru_RU.UTF-8" is Russian
// whether or not that locale is installed); the fallback when none is.
i18n::Language languageOfEnvironment(const EnvironmentLookup& lookup);

// The same for this process's environment.
i18n::Language systemLanguage();

}  // namespace tovirel::posix
