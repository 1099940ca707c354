#pragma once

#include <windows.h>

#include "i18n/i18n.h"

namespace tovirel::win32 {

// The catalog language of a Windows UI language (0x0419 Russian is ru,
// 0x0409 English en); the fallback for one no catalog speaks.
i18n::Language languageOfUiLanguage(LANGID uiLanguage);

// The Windows language of a catalog language, for the system's own texts.
LANGID uiLanguageOf(i18n::Language language);

// The user's UI language's.
i18n::Language systemLanguage();

}  // namespace tovirel::win32
