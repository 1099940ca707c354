#include "fltk/screen_scale.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tovirel::fltk {
namespace {

constexpr double kLowestDpi = 48;
constexpr double kHighestDpi = 960;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<int> sensibleDpi(std::string_view text) {
    text = trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!(value >= kLowestDpi && value <= kHighestDpi)) return std::nullopt;
    return static_cast<int>(std::lround(value));
}

}  // namespace

std::optional<int> xftDpi(std::string_view resources) {
    constexpr std::string_view kName = "Xft.dpi";
    while (!resources.empty()) {
        const auto lineEnd = resources.find('\n');
        const std::string_view line = resources.substr(0, lineEnd);
        resources = lineEnd == std::string_view::npos ? std::string_view() : resources.substr(lineEnd + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != kName) continue;
        return sensibleDpi(line.substr(colon + 1));
    }
    return std::nullopt;
}

int desktopDpi(std::string_view resources, const char* gdkScale) {
    if (const auto dpi = xftDpi(resources)) return *dpi;
    int scale = 0;
    const std::string_view text = gdkScale == nullptr ? std::string_view() : trimmed(gdkScale);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    const bool wholeNumber = error == std::errc() && end == text.data() + text.size();
    if (wholeNumber && scale >= 1 && scale * kLayoutDpi <= kHighestDpi) return scale * kLayoutDpi;
    return kLayoutDpi;
}

int ScreenScale::operator()(int layoutPixels) const {
    const long long product = static_cast<long long>(layoutPixels) * dpi_;
    const long long half = kLayoutDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kLayoutDpi : -((-product + half) / kLayoutDpi));
}

}  // namespace tovirel::fltk
