#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovirel {

// A profile (INI) file held as its bytes, so that writing one key keeps every
// other byte as it was: other sections, keys, comments, blanks, the line
// endings and a UTF-8 byte-order mark. Works on the file's bytes; the callers
// convert texts. Lines are found by scanning, never copied one by one, so a
// file costs little more than its own size.
class IniDocument {
public:
    // A file with no line yet takes `newFileLineEnding`; any other keeps
    // the ending of its first line.
    static IniDocument parse(std::string bytes, std::string_view newFileLineEnding = "\r\n");

    // The value of the first such key in the first such section, blanks
    // around it removed; names match without regard to case.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key's line in place, or adds it at the end of its
    // section, or adds the section at the end of the file. New lines end the
    // way the file's first line does (CR LF in a file without one).
    void set(std::string_view section, std::string_view key, std::string_view value);

    const std::string& serialize() const { return bytes_; }

    bool hasUtf8ByteOrderMark() const { return bodyStart_ > 0; }
    // The bytes after a byte-order mark.
    std::string_view body() const { return std::string_view(bytes_).substr(bodyStart_); }

private:
    // One line: its text runs from `start` to `textEnd`, its line ending
    // (CR LF, LF, or none on the last line) from `textEnd` to `end`.
    struct Line {
        std::size_t start = 0;
        std::size_t textEnd = 0;
        std::size_t end = 0;
    };

    Line lineAt(std::size_t start) const;
    std::string_view textOf(const Line& line) const;
    std::optional<Line> findHeader(std::string_view section) const;
    std::optional<Line> findKey(std::string_view section, std::string_view key) const;
    // A last line without its LF gets one, so that lines can follow.
    void terminateLastLine();
    // Where a new line goes after `line`.
    std::size_t after(const Line& line);

    std::string bytes_;
    std::size_t bodyStart_ = 0;
    std::string lineEnding_;
};

// The integer rule of the settings file: decimal with an optional sign, or
// 1 to 8 hexadecimal digits after "$", "x", "X", "0x" or "0X" read as a
// signed 32-bit pattern; anything else gives the default.
std::int32_t readIniInteger(std::string_view text, std::int32_t defaultValue);

}  // namespace tovirel
