// Every text the window may show in each language, measured by GDI in the
// font the form creates, against its room at 96, 144 and 192 DPI. Under Wine the faces
// the layout names may be stood in for by others (Wine's own font
// substitution): what is measured is what Wine draws.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/dpi_and_language.h"
#include "tests/support/pinned_language.h"
#include "ui/shown_texts.h"
#include "win32/form.h"
#include "win32/port_names.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

using ui::ControlKind;

struct Margins {
    int left, right, top, bottom;
};

// What each kind of control keeps for itself around its text, in screen
// pixels, as win32/form.cpp makes the controls.
Margins marginsOf(ControlKind kind, ui::TextPlace place, const TEXTMETRICW& metrics, int dpi) {
    const int edge = GetSystemMetrics(SM_CXEDGE);
    switch (kind) {
        // A STATIC draws from its left edge.
        case ControlKind::Label: return {0, 0, 0, 0};
        // The 3-D edge and the focus rectangle one pixel inside it.
        case ControlKind::Button: return {edge + 1, edge + 1, edge + 1, edge + 1};
        // The client edge and the text margins the form sets.
        case ControlKind::Edit: {
            const int margin = MulDiv(Form::kEditTextMargin, dpi, 96);
            return {edge + margin, edge + margin, edge, edge};
        }
        // The client edge, the text's inset, and the drop-down arrow, one
        // scroll bar wide; a typed-in box has an edit inside.
        case ControlKind::PickList:
        case ControlKind::EditableList: {
            const int arrow = GetSystemMetrics(SM_CXVSCROLL);
            return {edge + 1, edge + arrow + 1, edge, edge};
        }
        // The mark (13 pixels at 96 DPI) and half a character's gap, the
        // focus rectangle around the text. The caption: drawn at its indent,
        // the etched frame's two pixels on the right.
        case ControlKind::RadioGroup:
            if (place == ui::TextPlace::Item) return {MulDiv(13, dpi, 96) + metrics.tmAveCharWidth / 2 + 1, 1, 0, 0};
            return {0, 2, 0, 0};
        case ControlKind::Form:
        case ControlKind::Panel: break;
    }
    return {0, 0, 0, 0};
}

// Windows places children within their parents: the room's edges scaled
// as the form scales a control's.
RECT screenRoom(const ui::ShownText& shown, int dpi) {
    const ui::Rect room = ui::textRoom(shown);
    return {MulDiv(room.left, dpi, 96), MulDiv(room.top, dpi, 96), MulDiv(room.left + room.width, dpi, 96),
            MulDiv(room.top + room.height, dpi, 96)};
}

class LayoutFit : public ::testing::TestWithParam<testing_support::DpiAndLanguage> {
protected:
    const testing_support::PinnedLanguage language{std::get<1>(GetParam())};
};

TEST_P(LayoutFit, EveryTextFitsItsControl) {
    const int dpi = std::get<0>(GetParam());
    HDC dc = CreateCompatibleDC(nullptr);
    int checked = 0;
    std::vector<ui::ListedPort> portList;
    for (std::string_view name : kComPortList) portList.push_back({std::string(name), std::string(name)});
    for (const ui::ShownText& shown : ui::shownTexts(portList)) {
        const ui::ControlLayout& entry = ui::layoutOf(shown.control);
        const HFONT font = createLayoutFont(ui::fontOf(shown.control), dpi);
        const HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const std::wstring text = widen(shown.text);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        const RECT room = screenRoom(shown, dpi);
        const Margins margins = marginsOf(entry.kind, shown.place, metrics, dpi);
        const int roomWidth = room.right - room.left - margins.left - margins.right;
        const int roomHeight = room.bottom - room.top - margins.top - margins.bottom;
        EXPECT_LE(size.cx, roomWidth) << entry.name << " \"" << shown.text << "\" at " << dpi << " DPI: " << size.cx
                                      << " pixels wide in " << roomWidth;
        EXPECT_LE(metrics.tmHeight, roomHeight) << entry.name << " \"" << shown.text << "\" at " << dpi << " DPI: "
                                                << metrics.tmHeight << " pixels high in " << roomHeight;
        SelectObject(dc, old);
        DeleteObject(font);
        ++checked;
    }
    DeleteDC(dc);
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, LayoutFit, testing_support::everyDpiAndLanguage(),
                         testing_support::dpiAndLanguageName);

}  // namespace
}  // namespace tovirel::win32
