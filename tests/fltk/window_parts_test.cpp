#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "fltk/icon_image.h"
#include "fltk/screen_scale.h"

namespace tovirel::fltk {
namespace {

struct DpiCase {
    const char* resources;
    const char* gdkScale;
    int dpi;
};

TEST(DesktopDpi, XftDpiFirstThenGdkScaleThen96) {
    const DpiCase cases[] = {
        {"Xft.dpi:\t192\n", nullptr, 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, 144},
        {"Xft.dpi: 120.4\n", nullptr, 120},
        {"Xft.dpi:\t192\n", "1", 192},  // a HiDPI GNOME session sets both
        {"", "2", 192},
        {"Xft.dpi:\tlarge\n", "2", 192},
        {"Xft.dpi:\t0\n", nullptr, 96},
        {"Xft.dpi:\t100000\n", nullptr, 96},
        {"Xft.dpis:\t192\n*dpi:\t192\n", nullptr, 96},
        {"", "1.5", 96},
        {"", "0", 96},
        {"", "", 96},
        {"", nullptr, 96},
    };
    for (const DpiCase& c : cases) {
        EXPECT_EQ(desktopDpi(c.resources, c.gdkScale), c.dpi) << c.resources << " / " << (c.gdkScale ? c.gdkScale : "-");
    }
}

TEST(ScreenScale, RoundsHalfUpSoThatScaledEdgesMeet) {
    EXPECT_EQ(ScreenScale(96)(37), 37);
    EXPECT_EQ(ScreenScale(144)(37), 56);  // 55.5
    EXPECT_EQ(ScreenScale(144)(492), 738);
    EXPECT_EQ(ScreenScale(192)(136), 272);
    EXPECT_EQ(ScreenScale(120)(-12), -15);
    // Neighbours 3 pixels apart at 96 DPI stay apart and never overlap.
    const ScreenScale scale(144);
    for (int left = 0; left < 400; left += 40) EXPECT_LT(scale(left + 37), scale(left + 40)) << left;
}

std::vector<std::uint8_t> iconFile() {
    std::ifstream file(TOVIREL_ICON_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::array<std::uint8_t, 4> pixel(const IconImage& icon, int x, int y) {
    const auto* at = &icon.rgba[static_cast<std::size_t>((y * icon.width + x) * 4)];
    return {at[0], at[1], at[2], at[3]};
}

// The picture scripts/make-icon draws: rounded transparent corners, a grey
// rim, the red marker down column 20, a yellow wave, a navy scope.
TEST(ProgramIcon, DecodesTheWindowsIconFile) {
    const auto icon = decodeIcon(iconFile());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->height, 32);
    EXPECT_EQ(pixel(*icon, 0, 0)[3], 0);
    EXPECT_EQ(pixel(*icon, 1, 1)[3], 0);
    EXPECT_EQ(pixel(*icon, 1, 15), (std::array<std::uint8_t, 4>{128, 128, 128, 255}));
    EXPECT_EQ(pixel(*icon, 20, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*icon, 3, 15), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));
    EXPECT_EQ(pixel(*icon, 5, 4), (std::array<std::uint8_t, 4>{0, 0, 128, 255}));
    EXPECT_EQ(programIcon().rgba, icon->rgba);
}

TEST(ProgramIcon, RefusesCutAndForeignFiles) {
    const std::vector<std::uint8_t> whole = iconFile();
    EXPECT_FALSE(decodeIcon(std::span(whole).first(whole.size() - 1)));
    EXPECT_FALSE(decodeIcon(std::span(whole).first(30)));
    EXPECT_FALSE(decodeIcon({}));
    std::vector<std::uint8_t> offsetOutside = whole;
    offsetOutside[18] = 0xFF;
    offsetOutside[19] = 0xFF;
    EXPECT_FALSE(decodeIcon(offsetOutside));
    std::vector<std::uint8_t> eightBit = whole;
    eightBit[22 + 14] = 8;
    EXPECT_FALSE(decodeIcon(eightBit));
}

}  // namespace
}  // namespace tovirel::fltk
