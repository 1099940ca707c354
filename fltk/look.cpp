#include "fltk/look.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <array>
#include <string_view>

namespace tovirel::fltk {
namespace {

// Windows faces to families every Debian desktop has (fonts-dejavu-core);
// fontconfig substitutes a like family where they are missing. FLTK's Xft
// names start with the style: ' ' regular, 'B' bold. DejaVu runs wider
// than Tahoma, hence the smaller size for the same caption widths. The
// first channel button's MS Sans Serif -11 stays a pixel smaller than the
// others' Tahoma -12, as Windows draws it (its 8-point MS Sans Serif) and
// as Wine does (the face it puts in for each, at 11 and 12 pixels).
struct FamilyEntry {
    std::string_view face;
    const char* regular;
    const char* bold;
    int sizePercent;
};

constexpr std::array kFamilies = {
    FamilyEntry{"Tahoma", " DejaVu Sans", "BDejaVu Sans", 85},
    FamilyEntry{"MS Sans Serif", " DejaVu Sans", "BDejaVu Sans", 85},
    FamilyEntry{"Courier New", " DejaVu Sans Mono", "BDejaVu Sans Mono", 100},
};
constexpr FamilyEntry kFallback{"", " Sans", "BSans", 85};

Fl_Font slotOf(std::size_t family, bool bold) {
    return static_cast<Fl_Font>(FL_FREE_FONT + static_cast<int>(family * 2) + (bold ? 1 : 0));
}

}  // namespace

void prepareLook() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    Fl::get_system_colors();
    for (std::size_t i = 0; i <= kFamilies.size(); ++i) {
        const FamilyEntry& entry = i < kFamilies.size() ? kFamilies[i] : kFallback;
        Fl::set_font(slotOf(i, false), entry.regular);
        Fl::set_font(slotOf(i, true), entry.bold);
    }
}

FltkFont fltkFont(const ui::Font& font, const ScreenScale& scale) {
    std::size_t family = 0;
    while (family < kFamilies.size() && kFamilies[family].face != font.face) ++family;
    const FamilyEntry& entry = family < kFamilies.size() ? kFamilies[family] : kFallback;
    const int height = font.height < 0 ? -font.height : font.height;
    return {slotOf(family, font.bold), (scale(height) * entry.sizePercent + 50) / 100};
}

std::string fltkLabel(std::string_view text, bool marksShortcuts) {
    std::string label;
    for (char c : text) {
        if (c == '@' || (marksShortcuts && c == '&')) label += c;
        label += c;
    }
    return label;
}

std::string endThatFits(std::string_view text, int width) {
    const std::string whole(text);
    if (fl_width(whole.c_str()) <= width) return whole;
    constexpr std::string_view kEllipsis = "\u2026";
    std::size_t start = 0;
    std::string shown;
    do {
        // Whole UTF-8 characters only: skip the continuation bytes.
        do ++start;
        while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
        shown = std::string(kEllipsis) + std::string(text.substr(start));
    } while (start < text.size() && fl_width(shown.c_str()) > width);
    return shown;
}

Fl_Color fltkColour(ui::SystemColour colour) {
    switch (colour) {
        case ui::SystemColour::Desktop: return fl_darker(FL_BACKGROUND_COLOR);
        case ui::SystemColour::Light3D: return fl_color_average(FL_BACKGROUND_COLOR, FL_WHITE, 0.5f);
        case ui::SystemColour::ButtonFace: return FL_BACKGROUND_COLOR;
        case ui::SystemColour::Field: return FL_BACKGROUND2_COLOR;
        case ui::SystemColour::Red: return fl_rgb_color(255, 0, 0);
        case ui::SystemColour::WindowText:
        case ui::SystemColour::Inherit: break;
    }
    return FL_FOREGROUND_COLOR;
}

}  // namespace tovirel::fltk
