#include "web/language.h"

#include <optional>

#include "tuning/text.h"

namespace tovirel::web {
namespace {

// "q=0.8" in thousandths; a weight of another shape counts as 0.
int weightOf(std::string_view parameter) {
    parameter = trimmedBlanks(parameter);
    if (!parameter.starts_with("q=") && !parameter.starts_with("Q=")) return 1000;
    parameter.remove_prefix(2);
    if (parameter.empty() || (parameter.front() != '0' && parameter.front() != '1')) return 0;
    int weight = (parameter.front() - '0') * 1000;
    if (parameter.size() > 1 && parameter[1] != '.') return 0;
    int scale = 100;
    for (std::size_t k = 2; k < parameter.size() && scale > 0; ++k, scale /= 10) {
        if (parameter[k] < '0' || parameter[k] > '9') return 0;
        weight += (parameter[k] - '0') * scale;
    }
    return weight > 1000 ? 0 : weight;
}

}  // namespace

i18n::Language pageLanguage(std::string_view acceptLanguage) {
    if (const auto chosen = i18n::chosenLanguage()) return *chosen;
    std::optional<i18n::Language> best;
    int bestWeight = 0;
    while (!acceptLanguage.empty()) {
        const std::size_t comma = acceptLanguage.find(',');
        const std::string_view range = acceptLanguage.substr(0, comma);
        acceptLanguage.remove_prefix(comma == std::string_view::npos ? acceptLanguage.size() : comma + 1);
        const std::size_t semicolon = range.find(';');
        const std::string_view tag = trimmedBlanks(range.substr(0, semicolon));
        const int weight = semicolon == std::string_view::npos ? 1000 : weightOf(range.substr(semicolon + 1));
        const std::size_t dash = tag.find('-');
        const std::string_view primary = tag.substr(0, dash);
        if (primary.size() != 2 || weight <= bestWeight) continue;
        std::string code{primary};
        for (char& c : code) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (const auto language = i18n::languageNamed(code)) {
            best = language;
            bestWeight = weight;
        }
    }
    return best.value_or(i18n::kFallbackLanguage);
}

}  // namespace tovirel::web
