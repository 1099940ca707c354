#pragma once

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
};

}  // namespace tovirel::testing_support
