#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "i18n/i18n.h"

namespace tovirel::testing_support {

// The screen densities the window is checked at, each in every catalog's
// language, so a new catalog is checked without a word here.
using DpiAndLanguage = std::tuple<int, i18n::Language>;

inline std::vector<i18n::Language> everyLanguage() {
    std::vector<i18n::Language> languages;
    for (std::size_t i = 0; i < i18n::kLanguageCount; ++i) languages.push_back(static_cast<i18n::Language>(i));
    return languages;
}

inline auto everyDpiAndLanguage() {
    return ::testing::Combine(::testing::Values(96, 144, 192), ::testing::ValuesIn(everyLanguage()));
}

// "192_en"
inline std::string dpiAndLanguageName(const ::testing::TestParamInfo<DpiAndLanguage>& info) {
    const auto language = static_cast<std::size_t>(std::get<1>(info.param));
    return std::to_string(std::get<0>(info.param)) + "_" + std::string(i18n::kLanguageCodes[language]);
}

}  // namespace tovirel::testing_support
