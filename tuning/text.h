#pragma once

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

}  // namespace tovirel
