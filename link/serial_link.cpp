#include "link/serial_link.h"

namespace tovirel {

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

void SerialLink::openPort() {
    const std::string boxText = view_.portBoxText();
    const PortOpening opening = port_.open(boxText);
    switch (opening.result) {
        case PortOpening::Result::NotOpened:
            view_.showMessage(opening.message.empty() ? missingPortMessage(boxText) : opening.message);
            view_.setPortLabel(kPortLabelFailed, true);
            view_.setPortNotOpenVisible(true);
            return;
        case PortOpening::Result::NotConfigured:
            view_.showMessage(opening.message);
            return;
        case PortOpening::Result::Ready: break;
    }
    view_.setPortLabel(kPortLabel, false);
    view_.setPortNotOpenVisible(false);
}

void SerialLink::reopenPort() {
    port_.close();
    openPort();
}

void SerialLink::sendWord(std::string_view word) {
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
    reportLineProblem();
}

void SerialLink::reportLineProblem() {
    const std::string problem = port_.takeLineProblem();
    if (!problem.empty()) view_.showMessage(problem);
}

}  // namespace tovirel
