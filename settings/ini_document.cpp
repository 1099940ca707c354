#include "settings/ini_document.h"

#include <algorithm>
#include <cctype>

#include "tuning/text.h"

namespace tovirel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "[name]" gives name; a line without its closing bracket is no header.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trimmedBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmedBlanks(line.substr(1, close - 1));
}

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::optional<std::string_view> keyOf(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trimmedBlanks(line.substr(0, equals));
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

IniDocument IniDocument::parse(std::string bytes, std::string_view newFileLineEnding) {
    IniDocument document;
    document.bytes_ = std::move(bytes);
    const std::string_view all = document.bytes_;
    if (all.starts_with(kUtf8ByteOrderMark)) document.bodyStart_ = kUtf8ByteOrderMark.size();
    const auto firstEnd = all.find('\n', document.bodyStart_);
    if (firstEnd == std::string_view::npos) {
        document.lineEnding_ = newFileLineEnding;
        return document;
    }
    const bool lf = firstEnd == document.bodyStart_ || all[firstEnd - 1] != '\r';
    document.lineEnding_ = lf ? "\n" : "\r\n";
    return document;
}

IniDocument::Line IniDocument::lineAt(std::size_t start) const {
    const auto newline = bytes_.find('\n', start);
    Line line{start, newline == std::string::npos ? bytes_.size() : newline + 1, 0};
    line.end = line.textEnd;
    if (line.textEnd > start && bytes_[line.textEnd - 1] == '\n') --line.textEnd;
    if (line.textEnd > start && bytes_[line.textEnd - 1] == '\r') --line.textEnd;
    return line;
}

std::string_view IniDocument::textOf(const Line& line) const {
    return std::string_view(bytes_).substr(line.start, line.textEnd - line.start);
}

// Jumps from bracket to bracket: most lines of a large file are no header.
std::optional<IniDocument::Line> IniDocument::findHeader(std::string_view section) const {
    for (std::size_t bracket = bytes_.find('[', bodyStart_); bracket != std::string::npos;) {
        const auto newline = bytes_.rfind('\n', bracket);
        const Line line = lineAt(newline == std::string::npos || newline < bodyStart_ ? bodyStart_ : newline + 1);
        const auto name = headerName(textOf(line));
        if (name && sameName(*name, section)) return line;
        bracket = bytes_.find('[', line.end);
    }
    return std::nullopt;
}

std::optional<IniDocument::Line> IniDocument::findKey(std::string_view section, std::string_view key) const {
    const auto header = findHeader(section);
    if (!header) return std::nullopt;
    for (std::size_t pos = header->end; pos < bytes_.size();) {
        const Line line = lineAt(pos);
        const std::string_view text = textOf(line);
        if (headerName(text)) return std::nullopt;
        const auto name = keyOf(text);
        if (name && sameName(*name, key)) return line;
        pos = line.end;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const auto line = findKey(section, key);
    if (!line) return std::nullopt;
    const std::string_view text = textOf(*line);
    return std::string(trimmedBlanks(text.substr(text.find('=') + 1)));
}

void IniDocument::terminateLastLine() {
    if (bytes_.size() == bodyStart_ || bytes_.back() == '\n') return;
    bytes_ += bytes_.back() == '\r' ? "\n" : lineEnding_;
}

std::size_t IniDocument::after(const Line& line) {
    if (line.end < bytes_.size()) return line.end;
    terminateLastLine();
    return bytes_.size();
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    // A value that ends in CR keeps it only before a CR LF.
    const bool needsCrLf = text.back() == '\r';
    if (const auto line = findKey(section, key)) {
        const bool endsInCrLf = std::string_view(bytes_).substr(line->textEnd, line->end - line->textEnd) == "\r\n";
        if (needsCrLf && !endsInCrLf) {
            bytes_.replace(line->start, line->end - line->start, text + "\r\n");
        } else {
            bytes_.replace(line->start, line->textEnd - line->start, text);
        }
        return;
    }
    text += needsCrLf ? "\r\n" : lineEnding_;
    const auto header = findHeader(section);
    if (!header) {
        terminateLastLine();
        bytes_ += "[" + std::string(section) + "]" + lineEnding_ + text;
        return;
    }
    // After the section's last line that is not blank.
    Line last = *header;
    for (std::size_t pos = header->end; pos < bytes_.size();) {
        const Line line = lineAt(pos);
        const std::string_view lineText = textOf(line);
        if (headerName(lineText)) break;
        if (!trimmedBlanks(lineText).empty()) last = line;
        pos = line.end;
    }
    bytes_.insert(after(last), text);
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
