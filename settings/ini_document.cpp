#include "settings/ini_document.h"

#include <algorithm>
#include <cctype>

namespace tovirel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "[name]" gives name; a line without its closing bracket is no header.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(1, close - 1));
}

std::optional<std::string_view> keyOf(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trimmed(line.substr(0, equals));
    if (!key.empty() && key.front() == ';') return std::nullopt;
    return key;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t pattern = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> parseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument document;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        const auto name = headerName(text);
        document.lines_.push_back({std::string(text), name ? std::optional<std::string>(*name) : std::nullopt});
    }
    return document;
}

std::optional<std::size_t> IniDocument::findHeader(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].header && sameName(*lines_[i].header, section)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(std::string_view section, std::string_view key) const {
    const auto header = findHeader(section);
    if (!header) return std::nullopt;
    for (std::size_t i = *header + 1; i < lines_.size() && !lines_[i].header; ++i) {
        const auto name = keyOf(lines_[i].text);
        if (name && sameName(*name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const auto index = findKey(section, key);
    if (!index) return std::nullopt;
    const std::string_view text = lines_[*index].text;
    return std::string(trimmed(text.substr(text.find('=') + 1)));
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    if (const auto index = findKey(section, key)) {
        lines_[*index].text = std::move(text);
        return;
    }
    auto header = findHeader(section);
    if (!header) {
        lines_.push_back({"[" + std::string(section) + "]", std::string(section)});
        header = lines_.size() - 1;
    }
    // After the section's last line that is not blank.
    std::size_t insertAt = *header + 1;
    for (std::size_t i = *header + 1; i < lines_.size() && !lines_[i].header; ++i) {
        if (!trimmed(lines_[i].text).empty()) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  Line{std::move(text), std::nullopt});
}

std::string IniDocument::serialize() const {
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += "\r\n";
    }
    return bytes;
}

std::int32_t readIniInteger(std::string_view text, std::int32_t defaultValue) {
    // A value that starts "0x" reads as if it started "$", before any blank is skipped.
    const bool zeroX = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (zeroX) return parseHex(text.substr(2)).value_or(defaultValue);
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);

    std::optional<std::int32_t> parsed;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        parsed = parseHex(text.substr(2));
    } else if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
        parsed = parseHex(text.substr(1));
    } else {
        parsed = parseDecimal(text);
    }
    return parsed.value_or(defaultValue);
}

}  // namespace tovirel
