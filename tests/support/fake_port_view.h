#pragma once

#include <string>
#include <vector>

#include "link/serial_link.h"

namespace tovirel::testing_support {

struct FakePortView : PortView {
    std::string boxText = "COM1";
    std::vector<PortState> states;
    std::vector<std::string> messages;
    bool ticking = false;

    std::string portBoxText() const override { return boxText; }
    void showPortState(PortState state) override { states.push_back(state); }
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void setTicking(bool on) override { ticking = on; }
    PortState state() const { return states.empty() ? PortState::NotChosen : states.back(); }
};

}  // namespace tovirel::testing_support
