#include "ui/controls.h"

namespace tovirel::ui {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Lower case for the letters a program name may hold: Latin and Cyrillic.
std::string lowerCased(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            result += static_cast<char>(c + ('a' - 'A'));
            continue;
        }
        const bool cyrillicCapitalRange = c == 0xD0 && i + 1 < text.size();
        if (!cyrillicCapitalRange) {
            result += static_cast<char>(c);
            continue;
        }
        const auto next = static_cast<unsigned char>(text[i + 1]);
        const unsigned codePoint = ((c & 0x1F) << 6) | (next & 0x3F);
        unsigned lower = codePoint;
        if (codePoint >= 0x410 && codePoint <= 0x42F) lower = codePoint + 0x20;
        if (codePoint >= 0x400 && codePoint <= 0x40F) lower = codePoint + 0x50;
        result += static_cast<char>(0xC0 | (lower >> 6));
        result += static_cast<char>(0x80 | (lower & 0x3F));
        ++i;
    }
    return result;
}

}  // namespace

std::string errorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

std::string applicationTitle(std::string_view executablePath) {
    const auto folderEnd = executablePath.find_last_of("/\\");
    std::string_view name = folderEnd == std::string_view::npos ? executablePath : executablePath.substr(folderEnd + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    std::size_t firstLength = 1;
    while (firstLength < name.size() && isContinuationByte(name[firstLength])) ++firstLength;
    return std::string(name.substr(0, firstLength)) + lowerCased(name.substr(firstLength));
}

}  // namespace tovirel::ui
