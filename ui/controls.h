#pragma once

#include <string>
#include <string_view>

#include "ui/layout.h"

namespace tovirel::ui {

// The keys held down with another.
struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The control operations the window's behaviour uses, by control. A
// front-end realizes them over its own widgets.
class Controls {
public:
    virtual ~Controls() = default;
    // Caption, or the text of an edit or list box.
    virtual std::string text(ControlId id) const = 0;
    virtual void setText(ControlId id, std::string_view text) = 0;
    virtual void setEnabled(ControlId id, bool enabled) = 0;
    virtual bool enabled(ControlId id) const = 0;
    // The control's own flag, whatever its parent shows.
    virtual void setVisible(ControlId id, bool visible) = 0;
    virtual bool visible(ControlId id) const = 0;
    virtual void setTextColour(ControlId id, SystemColour colour) = 0;
    // List boxes and the radio group; -1 selects nothing (a list box then
    // shows no text).
    virtual int selectedIndex(ControlId id) const = 0;
    virtual void setSelectedIndex(ControlId id, int index) = 0;
    // Moves the window's frame to this screen position, sized to its client area.
    virtual void placeWindow(int left, int top) = 0;
    // While on, MainWindow::timerTicked runs about once a second.
    virtual void setTicking(bool on) = 0;
    // MainWindow::showWaitingMessages runs once the event at hand is done.
    virtual void callSoon() = 0;
};

// Modal boxes, captioned with the application title.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The simple message box: the text and one OK button.
    virtual void showMessage(std::string_view text) = 0;
    // The application's error box: a stop icon, the text and one OK button.
    virtual void showError(std::string_view text) = 0;
};

// The error box's text: a period is added when the last character sorts
// after one.
std::string errorBoxText(std::string_view message);

// The executable's file name without its folder, cut at its first period,
// every character after the first in lower case.
std::string applicationTitle(std::string_view executablePath);

}  // namespace tovirel::ui
