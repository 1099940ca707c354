#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/serial_link.h"

namespace tovirel::testing_support {

// Logs every port operation, line changes included, in order.
struct RecordingPort : SerialPort {
    std::vector<std::string>& log;
    PortOpening opening;
    bool opened = true;
    LineProblem lineProblem;
    // What a look at the open port finds, and whether the port tells of a
    // device gone by itself (as one watched by its event loop does).
    bool deviceThere = true;
    bool tellsWhenGone = true;
    std::function<void()> gone;

    explicit RecordingPort(std::vector<std::string>& sharedLog) : log(sharedLog) {}

    void setRts(bool on) override { log.push_back(on ? "RTS+" : "RTS-"); }
    void setDtr(bool on) override { log.push_back(on ? "DTR+" : "DTR-"); }
    void setBreak(bool on) override { log.push_back(on ? "BRK+" : "BRK-"); }
    PortOpening open(std::string_view portName) override {
        log.push_back("open " + std::string(portName));
        opened = opening.result != PortOpening::Result::NotOpened;
        return opening;
    }
    void close() override {
        log.push_back("close");
        opened = false;
    }
    bool isOpen() const override { return opened; }
    LineProblem takeLineProblem() override { return std::exchange(lineProblem, {}); }
    bool stillThere() override {
        log.push_back("look");
        return deviceThere;
    }
    bool tellWhenGone(std::function<void()> told) override {
        gone = std::move(told);
        return tellsWhenGone;
    }
};

}  // namespace tovirel::testing_support
