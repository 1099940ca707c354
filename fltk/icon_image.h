#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tovirel::fltk {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top down, 4 bytes a pixel
};

// The first picture of a Windows icon file, as the program's own icon is
// drawn: 16 colours with a transparency mask. None for any other kind.
std::optional<IconImage> decodeIcon(std::span<const std::uint8_t> file);

// The program's icon, the same file the Windows program carries.
const IconImage& programIcon();

}  // namespace tovirel::fltk
