#include "link/serial_link.h"

#include <utility>

namespace tovirel {

std::string missingPortMessage(std::string_view portBoxText) { return i18n::text(i18n::Msg::PortMissing, portBoxText); }

std::string lostPortMessage(std::string_view portName) { return i18n::text(i18n::Msg::PortLost, portName); }

void holdLineState() {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + kLineHoldTime;
    while (Clock::now() < until) {
    }
}

SerialLink::SerialLink(SerialPort& port, PortView& view, Pause pause)
    : port_(port), view_(view), pause_(std::move(pause)) {
    portTellsWhenGone_ = port_.tellWhenGone([this] {
        if (state_ == PortState::Open) loseDevice();
    });
}

PortOpening SerialLink::openPort() {
    chosenName_ = view_.portBoxText();
    const PortOpening opening = openChosenPort();
    if (opening.result == PortOpening::Result::Ready) {
        setState(PortState::Open);
        return opening;
    }
    // A port that opened but refused its setup would lose every word.
    if (opening.result == PortOpening::Result::NotConfigured) port_.close();
    view_.showMessage(opening.message.empty() ? missingPortMessage(chosenName_) : opening.message);
    portNotOpened();
    return opening;
}

PortOpening SerialLink::openPortAtStart() {
    const PortOpening opening = openPort();
    if (state_ == PortState::Open) portOpened();
    return opening;
}

void SerialLink::reopenPort() {
    port_.close();
    openPort();
}

void SerialLink::forgetPort() {
    port_.close();
    chosenName_.clear();
    setState(PortState::NotChosen);
}

// Also a port that did not open: lowering its lines may have been refused
// before it was found busy or refused its setup.
PortOpening SerialLink::openChosenPort() {
    toldLineProblems_ = 0;
    return port_.open(chosenName_);
}

// A name the box cannot hold is no port to wait for.
void SerialLink::portNotOpened() { setState(chosenName_.empty() ? PortState::NotChosen : PortState::NotOpen); }

void SerialLink::portOpened() {
    if (sendWordOnShow_) sendWordOnShow_();
}

void SerialLink::setState(PortState state) {
    state_ = state;
    view_.showPortState(state);
    const bool looking = state == PortState::NotOpen || state == PortState::Lost;
    view_.setTicking(looking || (state == PortState::Open && !portTellsWhenGone_));
}

void SerialLink::tick() {
    switch (state_) {
        case PortState::Open:
            if (!port_.stillThere()) loseDevice();
            return;
        case PortState::NotOpen:
        case PortState::Lost:
            if (tryAgain()) portOpened();
            return;
        case PortState::NotChosen: return;
    }
}

// Quietly: the user has been told once already.
bool SerialLink::tryAgain() {
    const PortOpening opening = openChosenPort();
    if (opening.result != PortOpening::Result::Ready) {
        port_.close();
        return false;
    }
    setState(PortState::Open);
    return true;
}

// A word that reaches no port costs no time: the holds are for a board.
// What opening the port met may still wait to be told.
bool SerialLink::sendWord(std::string_view word) {
    if (!port_.isOpen()) {
        checkLines();
        return false;
    }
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
    return checkLines();
}

bool SerialLink::checkLines() {
    const LineProblem problem = port_.takeLineProblem();
    lastLineProblem_ = problem.kind;
    switch (problem.kind) {
        case LineProblem::Kind::None: return true;
        case LineProblem::Kind::BreakRefused:
        case LineProblem::Kind::CallFailed:
            if (firstToldOf(problem.kind)) view_.showMessage(problem.message);
            return false;
        case LineProblem::Kind::DeviceGone: loseDevice(); return false;
    }
    return false;
}

bool SerialLink::firstToldOf(LineProblem::Kind kind) {
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
    const bool first = (toldLineProblems_ & bit) == 0;
    toldLineProblems_ |= bit;
    return first;
}

// Told once: the port then waits, closed, for the device to come back.
void SerialLink::loseDevice() {
    port_.close();
    setState(PortState::Lost);
    view_.showMessage(lostPortMessage(chosenName_));
}

}  // namespace tovirel
