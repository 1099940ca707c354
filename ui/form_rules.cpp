#include "ui/form_rules.h"

#include <algorithm>
#include <vector>

namespace tovirel::ui {
namespace {

bool isInside(ControlId id, ControlId container) {
    for (ControlId at = id; at != ControlId::MainForm; at = layoutOf(at).parent) {
        if (layoutOf(at).parent == container) return true;
    }
    return false;
}

}  // namespace

int labelWidth(int captionWidth, int laidOutWidth) { return std::max(captionWidth, laidOutWidth); }

std::optional<ControlId> nextTabStop(std::optional<ControlId> from, bool forward, const FocusableControls& controls) {
    const std::vector<ControlId> stops = tabStops();
    const int count = static_cast<int>(stops.size());
    const auto found = from ? std::find(stops.begin(), stops.end(), *from) : stops.end();
    const int start = found == stops.end() ? -1 : static_cast<int>(found - stops.begin());
    int at = start < 0 ? (forward ? -1 : count) : start;
    for (int step = 0; step < count; ++step) {
        at = ((forward ? at + 1 : at - 1) + count) % count;
        const ControlId stop = stops[static_cast<std::size_t>(at)];
        if (at != start && controls.canFocus(stop)) return stop;
    }
    return std::nullopt;
}

namespace {

// The controls that stay while one goes, with all inside it.
class Staying : public FocusableControls {
public:
    Staying(ControlId leaving, const FocusableControls& controls) : leaving_(leaving), controls_(controls) {}
    bool goes(ControlId id) const { return id == leaving_ || isInside(id, leaving_); }
    bool canFocus(ControlId id) const override { return !goes(id) && controls_.canFocus(id); }

private:
    ControlId leaving_;
    const FocusableControls& controls_;
};

}  // namespace

std::optional<ControlId> focusAfterLeaving(ControlId leaving, const FocusableControls& controls) {
    const Staying staying(leaving, controls);
    std::optional<ControlId> last;
    for (ControlId stop : tabStops()) {
        if (staying.goes(stop)) last = stop;
    }
    return nextTabStop(last, true, staying);
}

SystemColour TextColours::of(ControlId id) const {
    const auto& set = set_[static_cast<std::size_t>(id)];
    return set ? *set : textColourOf(id);
}

}  // namespace tovirel::ui
