#pragma once

#include <string>
#include <vector>

#include "link/serial_link.h"

namespace tovirel::testing_support {

struct FakePortView : PortView {
    std::string boxText = "COM1";
    std::string label = "Порт";
    bool labelAlarm = false;
    bool notOpenVisible = true;
    std::vector<std::string> messages;

    std::string portBoxText() const override { return boxText; }
    void setPortLabel(std::string_view caption, bool alarm) override {
        label = caption;
        labelAlarm = alarm;
    }
    void setPortNotOpenVisible(bool visible) override { notOpenVisible = visible; }
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    bool watchingForLostPort = false;
    void watchForLostPort(bool watch) override { watchingForLostPort = watch; }
};

}  // namespace tovirel::testing_support
