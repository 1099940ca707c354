#include "link/serial_link.h"

#include <cctype>

namespace tovirel {

std::optional<std::string> deviceNameFor(std::string_view portBoxText) {
    std::string_view name = portBoxText;
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return std::string(name);
}

std::string missingPortMessage(std::string_view portBoxText) {
    std::string message = "Порт ";
    message += portBoxText;
    message += " отсутствует, или занят!";
    return message;
}

void holdLineState() {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + kLineHoldTime;
    while (Clock::now() < until) {
    }
}

void SerialLink::OpenCOMPort() {
    const std::string boxText = view_.portBoxText();
    const auto deviceName = deviceNameFor(boxText);
    if (!deviceName || !port_.open(*deviceName)) {
        view_.showMessage(missingPortMessage(boxText));
        view_.setPortLabel(kPortLabelFailed, true);
        view_.setPortNotOpenVisible(true);
        return;
    }
    if (!configure()) return;
    view_.setPortLabel(kPortLabel, false);
    view_.setPortNotOpenVisible(false);
}

bool SerialLink::configure() {
    if (!port_.readState()) {
        view_.showMessage("GetCommState failed with error " + std::to_string(port_.lastError()));
        return false;
    }
    if (!port_.writeState(kBoardLineSettings)) {
        view_.showMessage("SetCommState failed with error " + std::to_string(port_.lastError()));
        return false;
    }
    port_.readTimeouts();
    port_.writeTimeouts(kBoardTimeouts);
    return true;
}

void SerialLink::CBChange() {
    port_.close();
    OpenCOMPort();
}

void SerialLink::Send24bit(std::string_view word) {
    port_.setRts(true);
    pause_();
    for (char bit : word) {
        port_.setDtr(bit == '1');
        pause_();
        port_.setBreak(true);
        pause_();
        port_.setBreak(false);
        pause_();
    }
    port_.setDtr(false);
    port_.setRts(false);
}

}  // namespace tovirel
