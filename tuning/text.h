#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovirel {

// Up to `length` characters from 1-based `position`; empty past the end.
// Words and display texts are composed only from such pieces, so short or
// empty inputs keep working the way the board's users have always seen.
inline std::string_view substringAt(std::string_view text, std::size_t position, std::size_t length) {
    if (position == 0 || position > text.size()) return {};
    return text.substr(position - 1, length);
}

// The first `count` characters (not bytes) of a UTF-8 text.
inline std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

// Without the spaces and tabs at either end.
inline std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Without the spaces a display text pads its figures with on the left.
inline std::string_view withoutLeadingSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// The length of the well-formed UTF-8 sequence at `at`; 0 for a stray,
// overlong, surrogate or cut-short one.
inline std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0              ? 4
                                                                    : 0;
    if (length == 0 || at + length > text.size()) return 0;
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace tovirel
