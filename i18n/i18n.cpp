#include "i18n/i18n.h"

#include <algorithm>

namespace tovirel::i18n {
namespace {

// One program, one language: set at start, read by every text.
Language systemLanguage = kFallbackLanguage;
std::optional<Language> chosen;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Language currentLanguage() { return chosen.value_or(systemLanguage); }

std::string_view plainText(Msg message) { return catalogText(currentLanguage(), message); }

void setSystemLanguage(Language language) { systemLanguage = language; }

void setChosenLanguage(std::optional<Language> language) { chosen = language; }

std::optional<Language> chosenLanguage() { return chosen; }

std::optional<Language> languageNamed(std::string_view code) {
    const auto found = std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code);
    if (found == kLanguageCodes.end()) return std::nullopt;
    return static_cast<Language>(found - kLanguageCodes.begin());
}

Language languageOfLocale(std::string_view name) {
    std::string code;
    for (char c : name) {
        c = lowerAscii(c);
        if (c < 'a' || c > 'z') break;
        code += c;
    }
    return languageNamed(code).value_or(kFallbackLanguage);
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' &&
                                 pattern[i + 1] <= '9' && pattern[i + 2] == '}';
        const auto index = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '0') : args.size();
        if (index < args.size()) {
            out += args.begin()[index];
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace tovirel::i18n
