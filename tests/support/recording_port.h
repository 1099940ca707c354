#pragma once

#include <string>
#include <vector>

#include "link/serial_link.h"

namespace tovirel::testing_support {

// Logs every port operation, line changes included, in order.
struct RecordingPort : SerialPort {
    std::vector<std::string>& log;
    bool opens = true;
    bool readStateWorks = true;
    bool writeStateWorks = true;
    std::uint32_t error = 0;
    std::string openedName;
    LineSettings written{};
    PortTimeouts timeouts{};

    explicit RecordingPort(std::vector<std::string>& sharedLog) : log(sharedLog) {}

    void setRts(bool on) override { log.push_back(on ? "RTS+" : "RTS-"); }
    void setDtr(bool on) override { log.push_back(on ? "DTR+" : "DTR-"); }
    void setBreak(bool on) override { log.push_back(on ? "BRK+" : "BRK-"); }
    bool open(const std::string& deviceName) override {
        log.push_back("open " + deviceName);
        openedName = deviceName;
        return opens;
    }
    void close() override { log.push_back("close"); }
    bool readState() override {
        log.push_back("readState");
        return readStateWorks;
    }
    bool writeState(const LineSettings& settings) override {
        log.push_back("writeState");
        written = settings;
        return writeStateWorks;
    }
    bool readTimeouts() override {
        log.push_back("readTimeouts");
        return true;
    }
    bool writeTimeouts(const PortTimeouts& value) override {
        log.push_back("writeTimeouts");
        timeouts = value;
        return true;
    }
    std::uint32_t lastError() const override { return error; }
};

}  // namespace tovirel::testing_support
