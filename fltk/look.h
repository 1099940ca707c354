#pragma once

#include <FL/Enumerations.H>

#include <string>
#include <string_view>

#include "fltk/screen_scale.h"
#include "ui/layout.h"

namespace tovirel::fltk {

struct FltkFont {
    Fl_Font face;
    int size;  // pixels
};

// Loads the desktop's colours and registers our font families before any
// widget is drawn; later calls do nothing.
void prepareLook();

// The layout's font on this desktop at this scale.
FltkFont fltkFont(const ui::Font& font, const ScreenScale& scale);

// A text as an FLTK label shows it: '@' starts a symbol there, and on
// buttons '&' marks a shortcut; our texts mean the characters themselves.
std::string fltkLabel(std::string_view text, bool marksShortcuts);

// The text as it fits the width in the current font (fl_font): whole, or
// its end after an ellipsis, since the end of a port's path names it.
std::string endThatFits(std::string_view text, int width);

// The layout's system colours as this desktop has them.
Fl_Color fltkColour(ui::SystemColour colour);

}  // namespace tovirel::fltk
