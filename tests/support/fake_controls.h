#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"
#include "ui/controls.h"

namespace tovirel::testing_support {

// Controls as plain values, starting as the layout sets them; the port box
// lists the Windows program's ports, COM1 to COM13.
struct FakeControls : ui::Controls {
    struct State {
        std::string text;
        bool enabled = true;
        bool visible = true;
        ui::SystemColour textColour = ui::SystemColour::Inherit;
        int selectedIndex = -1;
    };

    std::map<ui::ControlId, State> states;
    std::optional<std::pair<int, int>> placedAt;
    std::vector<std::string> portList;

    FakeControls() {
        for (std::size_t number = 1; number <= kComListLength; ++number) portList.push_back("COM" + std::to_string(number));
        for (const ui::ControlLayout& entry : ui::mainWindowLayout()) {
            states[entry.id] = {std::string(entry.caption), true, entry.visible, entry.textColour, entry.selectedIndex};
            if (isList(entry.id)) setSelectedIndex(entry.id, entry.selectedIndex);
        }
    }

    static bool isList(ui::ControlId id) {
        const auto kind = ui::layoutOf(id).kind;
        return kind == ui::ControlKind::PickList || kind == ui::ControlKind::EditableList;
    }

    // What typing into a box's edit field does.
    void type(ui::ControlId id, std::string_view text) {
        states.at(id).text = text;
        states.at(id).selectedIndex = -1;
    }

    State& operator[](ui::ControlId id) { return states.at(id); }

    std::string text(ui::ControlId id) const override { return states.at(id).text; }
    void setText(ui::ControlId id, std::string_view text) override { states.at(id).text = text; }
    void setEnabled(ui::ControlId id, bool enabled) override { states.at(id).enabled = enabled; }
    bool enabled(ui::ControlId id) const override { return states.at(id).enabled; }
    void setVisible(ui::ControlId id, bool visible) override { states.at(id).visible = visible; }
    bool visible(ui::ControlId id) const override { return states.at(id).visible; }
    void setTextColour(ui::ControlId id, ui::SystemColour colour) override { states.at(id).textColour = colour; }
    int selectedIndex(ui::ControlId id) const override { return states.at(id).selectedIndex; }
    void setSelectedIndex(ui::ControlId id, int index) override {
        State& state = states.at(id);
        std::vector<std::string> items(ui::layoutOf(id).items.begin(), ui::layoutOf(id).items.end());
        if (id == ui::ControlId::PortBox) items = portList;
        state.selectedIndex = index >= 0 && static_cast<std::size_t>(index) < items.size() ? index : -1;
        if (isList(id)) state.text = state.selectedIndex < 0 ? "" : items[static_cast<std::size_t>(state.selectedIndex)];
    }
    void placeWindow(int left, int top) override { placedAt = {left, top}; }
    bool ticking = false;
    void setTicking(bool on) override { ticking = on; }
    int callsSoon = 0;
    void callSoon() override { ++callsSoon; }
};

// A box runs its own event loop: whileShown stands for what that loop
// runs before the user closes the box.
struct FakeDialogs : ui::Dialogs {
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::function<void()> whileShown;
    void showMessage(std::string_view text) override {
        messages.emplace_back(text);
        if (whileShown) std::exchange(whileShown, nullptr)();
    }
    void showError(std::string_view text) override {
        errors.emplace_back(text);
        if (whileShown) std::exchange(whileShown, nullptr)();
    }
};

}  // namespace tovirel::testing_support
