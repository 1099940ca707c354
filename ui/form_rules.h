#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "ui/layout.h"

namespace tovirel::ui {

// What every front-end's form does alike, as rules it calls.

// A label grows with its caption, so a longer one is never cut, and keeps
// at least its laid-out width, as the original's labels were sized. Both
// widths in the screen's pixels.
int labelWidth(int captionWidth, int laidOutWidth);

// What a form tells of its controls for moving the focus.
class FocusableControls {
public:
    // Shown and enabled now, and so are its parents.
    virtual bool canFocus(ControlId id) const = 0;

protected:
    ~FocusableControls() = default;
};

// Tab's next stop after `from`, or before it going back, round the tab
// order; from none, the first or the last. None when no other stop can
// take the focus.
std::optional<ControlId> nextTabStop(std::optional<ControlId> from, bool forward, const FocusableControls& controls);

// Focus must not stay on a control going away (hidden or greyed), or the
// keyboard would do nothing until the next click. Where it goes when the
// control holds it, or holds the control that does: on to the next stop
// after the control (after the last one inside it, for a panel) outside
// it; none when only the control could take it.
std::optional<ControlId> focusAfterLeaving(ControlId leaving, const FocusableControls& controls);

// The text colours the behaviour has set (Controls::setTextColour), over
// the table's own.
class TextColours {
public:
    void set(ControlId id, SystemColour colour) { set_[static_cast<std::size_t>(id)] = colour; }
    SystemColour of(ControlId id) const;

private:
    std::array<std::optional<SystemColour>, kControlCount> set_{};
};

}  // namespace tovirel::ui
