#include "fltk/icon_image.h"

#include <cstddef>

namespace tovirel::fltk {
namespace {

constexpr std::uint8_t kIconFileBytes[] = {
#include "tovirel_icon_bytes.inc"
};

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr int kPaletteColours = 16;

std::uint32_t little(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes[at + i];
    return value;
}

// Rows of a bitmap are padded to whole 32-bit words.
std::size_t rowBytes(int width, int bitsPerPixel) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

}  // namespace

std::optional<IconImage> decodeIcon(std::span<const std::uint8_t> file) {
    if (file.size() < kDirectorySize + kEntrySize || little(file, 2, 2) != 1 || little(file, 4, 2) < 1) return std::nullopt;
    const std::size_t start = little(file, kDirectorySize + 12, 4);
    if (start > file.size() || file.size() - start < kInfoHeaderSize) return std::nullopt;
    const auto image = file.subspan(start);
    const int width = static_cast<int>(little(image, 4, 4));
    const int height = static_cast<int>(little(image, 8, 4)) / 2;  // the colours, then the mask
    if (little(image, 0, 4) != kInfoHeaderSize || little(image, 14, 2) != 4 || width <= 0 || height <= 0 ||
        width > 256 || height > 256) {
        return std::nullopt;
    }
    const std::size_t paletteAt = kInfoHeaderSize;
    const std::size_t colourAt = paletteAt + 4 * kPaletteColours;
    const std::size_t maskAt = colourAt + rowBytes(width, 4) * static_cast<std::size_t>(height);
    if (image.size() < maskAt + rowBytes(width, 1) * static_cast<std::size_t>(height)) return std::nullopt;

    IconImage icon{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4)};
    for (int y = 0; y < height; ++y) {
        const std::size_t fromBottom = static_cast<std::size_t>(height - 1 - y);
        const std::size_t colourRow = colourAt + fromBottom * rowBytes(width, 4);
        const std::size_t maskRow = maskAt + fromBottom * rowBytes(width, 1);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t pair = image[colourRow + static_cast<std::size_t>(x / 2)];
            const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            const bool transparent = (image[maskRow + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
            const std::size_t entry = paletteAt + 4 * static_cast<std::size_t>(index);
            std::uint8_t* pixel = &icon.rgba[(static_cast<std::size_t>(y * width + x)) * 4];
            pixel[0] = image[entry + 2];
            pixel[1] = image[entry + 1];
            pixel[2] = image[entry];
            pixel[3] = transparent ? 0 : 255;
        }
    }
    return icon;
}

const IconImage& programIcon() {
    static const IconImage icon = decodeIcon(kIconFileBytes).value_or(IconImage{});
    return icon;
}

}  // namespace tovirel::fltk
