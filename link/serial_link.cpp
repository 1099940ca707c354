#include "link/serial_link.h"

namespace tovirel {

std::string missingPortMessage(std::string_view portBoxText) { return i18n::text(i18n::Msg::PortMissing, portBoxText); }

std::string lostPortMessage(std::string_view portName) { return i18n::text(i18n::Msg::PortLost, portName); }

void holdLineState() {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + kLineHoldTime;
    while (Clock::now() < until) {
    }
}

PortOpening SerialLink::openPort() {
    const std::string boxText = view_.portBoxText();
    if (lost_) view_.watchForLostPort(false);
    lost_ = false;
    const PortOpening opening = port_.open(boxText);
    switch (opening.result) {
        case PortOpening::Result::NotOpened:
            view_.showMessage(opening.message.empty() ? missingPortMessage(boxText) : opening.message);
            showPortState(false);
            return opening;
        case PortOpening::Result::NotConfigured:
            openedName_ = boxText;
            view_.showMessage(opening.message);
            return opening;
        case PortOpening::Result::Ready: break;
    }
    openedName_ = boxText;
    showPortState(true);
    return opening;
}

void SerialLink::reopenPort() {
    port_.close();
    openPort();
}

void SerialLink::showPortState(bool open) {
    view_.setPortLabel(open ? portCaption() : portFailedCaption(), !open);
    view_.setPortNotOpenVisible(!open);
}

bool SerialLink::sendWord(std::string_view word) {
    const bool open = port_.isOpen();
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
    return checkLines() && open;
}

bool SerialLink::checkLines() {
    const LineProblem problem = port_.takeLineProblem();
    switch (problem.kind) {
        case LineProblem::Kind::None: return true;
        case LineProblem::Kind::BreakRefused:
            if (!problem.message.empty()) view_.showMessage(problem.message);
            return false;
        case LineProblem::Kind::DeviceGone: loseLostPort(); return false;
    }
    return false;
}

// Told once: the port then waits, closed, for the device to come back.
void SerialLink::loseLostPort() {
    port_.close();
    lost_ = true;
    showPortState(false);
    view_.showMessage(lostPortMessage(openedName_));
    view_.watchForLostPort(true);
}

bool SerialLink::retryLostPort() {
    if (!lost_) return false;
    if (port_.open(openedName_).result == PortOpening::Result::NotOpened) return false;
    lost_ = false;
    view_.watchForLostPort(false);
    showPortState(true);
    return true;
}

}  // namespace tovirel
