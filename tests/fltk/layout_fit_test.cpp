// Every text the window may show in each language, measured by FLTK in the
// font the form gives it, against its room at 96, 144 and 192 DPI. Needs an
// X display.
// GoogleTest before X11's headers, whose None is a macro.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "fltk/look.h"
#include "fltk/screen_scale.h"
#include "tests/support/dpi_and_language.h"
#include "tests/support/pinned_language.h"
#include "ui/shown_texts.h"

namespace tovirel::fltk {
namespace {

using ui::ControlKind;

struct Margins {
    int left, right, top, bottom;
};

// What each kind of control keeps for itself around its text, in screen
// pixels, as FLTK 1.3 draws the widgets fltk/form.cpp makes.
Margins marginsOf(ControlKind kind, ui::TextPlace place, int fontSize, int boxHeight) {
    const int up = Fl::box_dx(FL_UP_BOX);
    const int down = Fl::box_dx(FL_DOWN_BOX);
    switch (kind) {
        // Drawn from its left edge with no inset (form.cpp's Label).
        case ControlKind::Label: return {0, 0, 0, 0};
        // The raised bevel, and the dotted focus frame just inside it.
        case ControlKind::Button: return {up + 1, up + 1, Fl::box_dy(FL_UP_BOX), Fl::box_dy(FL_UP_BOX)};
        // The sunken border; the input starts its text one pixel in and
        // cuts it at the border.
        case ControlKind::Edit: return {down + 1, down + 1, Fl::box_dy(FL_DOWN_BOX), Fl::box_dy(FL_DOWN_BOX)};
        // Fl_Choice: the border, the item's three-pixel indent on either
        // side, and the arrow's square (at most 20 pixels) on the right.
        case ControlKind::PickList: {
            const int arrow = std::min(20, boxHeight - 2 * Fl::box_dy(FL_DOWN_BOX));
            return {down + 3, down + arrow + 3, Fl::box_dy(FL_DOWN_BOX), Fl::box_dy(FL_DOWN_BOX)};
        }
        // Fl_Input_Choice: a borderless input, text one pixel in, within the
        // box's border, beside a 20-pixel menu button.
        case ControlKind::EditableList:
            return {down + 1, down + 20 + 1, Fl::box_dy(FL_DOWN_BOX), Fl::box_dy(FL_DOWN_BOX)};
        // Fl_Round_Button: the mark, as wide as the font is high, between
        // gaps of two pixels past its box, then the left-aligned label's
        // three-pixel indent on either side. The caption: drawn one pixel in
        // from its indent, the engraved frame's two pixels on the right.
        case ControlKind::RadioGroup:
            if (place == ui::TextPlace::Item) return {fontSize + 2 * (Fl::box_dx(FL_NO_BOX) + 2) + 3, 3, 0, 0};
            return {1, 2, 0, 0};
        case ControlKind::Form:
        case ControlKind::Panel: break;
    }
    return {0, 0, 0, 0};
}

// The room's edges scaled where the form scales them, in window pixels.
ui::Rect screenRoom(const ui::ShownText& shown, const ScreenScale& scale) {
    ui::Rect room = ui::textRoom(shown);
    for (ui::ControlId at = ui::layoutOf(shown.control).parent; at != ui::ControlId::MainForm;
         at = ui::layoutOf(at).parent) {
        room.left += ui::layoutOf(at).bounds.left;
        room.top += ui::layoutOf(at).bounds.top;
    }
    return {scale(room.left), scale(room.top), scale(room.left + room.width) - scale(room.left),
            scale(room.top + room.height) - scale(room.top)};
}

class LayoutFit : public ::testing::TestWithParam<testing_support::DpiAndLanguage> {
protected:
    static void SetUpTestSuite() {
        fl_open_display();
        prepareLook();
    }
    const ScreenScale scale{std::get<0>(GetParam())};
    const testing_support::PinnedLanguage language{std::get<1>(GetParam())};
};

TEST_P(LayoutFit, EveryTextFitsItsControl) {
    int checked = 0;
    // The port list drops down as wide as its longest entry: no entry has a
    // room to fit.
    for (const ui::ShownText& shown : ui::shownTexts({})) {
        const ui::ControlLayout& entry = ui::layoutOf(shown.control);
        const FltkFont font = fltkFont(ui::fontOf(shown.control), scale);
        fl_font(font.face, font.size);
        int width = 0, height = 0;
        if (entry.kind == ControlKind::Edit || entry.kind == ControlKind::EditableList) {
            // Inputs draw their text as it is, '@' and all.
            width = static_cast<int>(fl_width(shown.text.c_str()) + 0.999);
            height = fl_height();
        } else {
            fl_measure(fltkLabel(shown.text, entry.kind == ControlKind::Button).c_str(), width, height, 1);
        }
        const ui::Rect room = screenRoom(shown, scale);
        const Margins margins = marginsOf(entry.kind, shown.place, font.size, room.height);
        const int roomWidth = room.width - margins.left - margins.right;
        const int roomHeight = room.height - margins.top - margins.bottom;
        EXPECT_LE(width, roomWidth) << entry.name << " \"" << shown.text << "\" at " << scale.dpi() << " DPI: "
                                    << width << " pixels wide in " << roomWidth;
        EXPECT_LE(height, roomHeight) << entry.name << " \"" << shown.text << "\" at " << scale.dpi() << " DPI: "
                                      << height << " pixels high in " << roomHeight;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The port box lists paths, which seldom fit: while not typed in, it shows
// each path's end after an ellipsis, within the box.
TEST_P(LayoutFit, APortsPathShowsItsEnd) {
    const ui::ShownText box{ui::ControlId::PortBox, ui::TextPlace::Caption, 0, {}};
    const FltkFont font = fltkFont(ui::fontOf(box.control), scale);
    fl_font(font.face, font.size);
    const ui::Rect room = screenRoom(box, scale);
    const Margins margins = marginsOf(ControlKind::EditableList, box.place, font.size, room.height);
    const int width = room.width - margins.left - margins.right;
    struct Case {
        const char* path;
        const char* end;  // what must show at least
    };
    const Case cases[] = {
        {"/dev/ttyS0", "S0"},
        {"/dev/ttyUSB1", "B1"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "port0"},
        {"/dev/serial/by-id/usb-Прибор_ПК-2-if00-port1", "port1"},
    };
    for (const Case& c : cases) {
        const std::string shown = endThatFits(c.path, width);
        const std::string path = c.path;
        EXPECT_LE(fl_width(shown.c_str()), width) << shown << " at " << scale.dpi() << " DPI";
        EXPECT_TRUE(shown == path || shown.starts_with("\u2026")) << shown;
        EXPECT_TRUE(path.ends_with(shown == path ? shown : shown.substr(3))) << shown;
        EXPECT_TRUE(shown.ends_with(c.end)) << shown << " at " << scale.dpi() << " DPI";
    }
    EXPECT_EQ(endThatFits("COM1", width), "COM1");
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, LayoutFit, testing_support::everyDpiAndLanguage(),
                         testing_support::dpiAndLanguageName);

}  // namespace
}  // namespace tovirel::fltk
