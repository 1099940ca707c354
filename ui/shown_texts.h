#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ui/layout.h"

namespace tovirel::ui {

enum class TextPlace { Caption, Item };

// One text a control may show: its caption (a label's, a button's, a text
// box's contents) or one of its items (a list's entries, a radio group's
// choices).
struct ShownText {
    ControlId control;
    TextPlace place;
    std::size_t item;  // for items
    std::string text;
};

// Every text the window's controls may show in the current language: the
// table's captions and items, the port list the system gives, and those
// the program puts there as it runs, so the front-ends check one list. The
// window's title is left out: the window manager draws it, in its own font.
std::vector<ShownText> shownTexts(std::span<const ListedPort> portList);

// Where the text must fit, at 96 DPI, within the control's parent, before
// the control's own margins. A label grows to the right with its text (its
// bounds are the original's auto-sized ones), so its room runs to the next
// control on its rows or to its parent's bevel; a radio group's caption and
// items have rows of their own; any other text has its control's bounds.
Rect textRoom(const ShownText& shown);

}  // namespace tovirel::ui
