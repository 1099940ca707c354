#pragma once

#include <string_view>

#include "i18n/i18n.h"

namespace tovirel::web {

// The page's language: the settings' Language key when it names one, else
// the first language of the browser's Accept-Language ("ru-RU,ru;q=0.9,
// en;q=0.8") that a catalog speaks, by its weight, else the fallback.
i18n::Language pageLanguage(std::string_view acceptLanguage);

}  // namespace tovirel::web
