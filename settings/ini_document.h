#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovirel {

// A profile (INI) file held as its lines, so that writing one key keeps every
// other section, key and comment as it was. Works on the file's bytes; the
// callers convert texts.
class IniDocument {
public:
    static IniDocument parse(std::string_view bytes);

    // The value of the first such key in the first such section, blanks
    // around it removed; names match without regard to case.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key in place, or adds it at the end of its section, or
    // adds the section at the end of the file.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Lines end in CR LF.
    std::string serialize() const;

private:
    struct Line {
        std::string text;
        std::optional<std::string> header;  // the section a header line opens
    };

    std::optional<std::size_t> findKey(std::string_view section, std::string_view key) const;
    std::optional<std::size_t> findHeader(std::string_view section) const;

    std::vector<Line> lines_;
};

// The integer rule of the settings file: decimal with an optional sign, or
// 1 to 8 hexadecimal digits after "$", "x", "X", "0x" or "0X" read as a
// signed 32-bit pattern; anything else gives the default.
std::int32_t readIniInteger(std::string_view text, std::int32_t defaultValue);

}  // namespace tovirel
