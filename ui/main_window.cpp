#include "ui/main_window.h"

#include <exception>
#include <utility>

#include "tuning/text.h"
#include "ui/shown_texts.h"

namespace tovirel::ui {
namespace {

using enum ControlId;

ControlId bandButton(BandNumber band) {
    switch (band) {
        case kBand20: return Band20Button;
        case kBand40: return Band40Button;
        default: return Band80Button;
    }
}

std::optional<BandNumber> bandOfButton(ControlId id) {
    switch (id) {
        case Band20Button: return kBand20;
        case Band40Button: return kBand40;
        case Band80Button: return kBand80;
        default: return std::nullopt;
    }
}

}  // namespace

MainWindow::MainWindow(const Platform& platform)
    : controls_(platform.controls),
      dialogs_(platform.dialogs),
      link_(platform.port, *this),
      session_(link_),
      tuner_(*this, platform.clipboard, session_),
      settings_(platform.settingsStore, session_.state(), *this, platform.settingsFormat),
      portChoiceRequired_(platform.portChoiceRequired) {
    link_.onPortReady([this] { session_.sendAgain(); });
}

void MainWindow::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        queueBox({errorBoxText(error.what()), true});
    }
}

void MainWindow::queueMessage(std::string_view text) { queueBox({std::string(text)}); }

// No box opens inside a handler: it would hold a client's answer, or run
// the handler's own events in the middle of it.
void MainWindow::queueBox(Box box) {
    waitingBoxes_.push_back(std::move(box));
    controls_.callSoon();
}

void MainWindow::showWaitingMessages() {
    if (showingBox_) return;
    showingBox_ = true;
    while (!waitingBoxes_.empty() && !boxesEnded_) {
        const Box box = std::move(waitingBoxes_.front());
        waitingBoxes_.pop_front();
        if (box.error) {
            dialogs_.showError(box.text);
        } else {
            dialogs_.showMessage(box.text);
        }
    }
    showingBox_ = false;
}

// A busy clipboard must not keep the port closed: the port still opens,
// then the error is shown.
void MainWindow::windowShown() {
    guarded([this] {
        controls_.placeWindow(kFormLeft, kFormTop);
        settings_.load();
    });
    guarded([this] { tuner_.refresh(); });
    guarded([this] { openPortAtStart(); });
    if (const auto problem = settings_.readProblem()) queueBox({errorBoxText(*problem), true});
    shown_ = true;
    if (afterShown_) std::exchange(afterShown_, nullptr)();
}

void MainWindow::whenShown(std::function<void()> next) {
    if (shown_) {
        next();
        return;
    }
    afterShown_ = std::move(next);
}

// The refresh before found no port open; the board gets the word on show
// as soon as the port opens, so the display never states a frequency the
// board is not on.
void MainWindow::openPortAtStart() {
    if (portChoiceRequired_ && !settings_.portChosen()) {
        link_.forgetPort();
        enterSetup();
        return;
    }
    link_.openPortAtStart();
}

// The event loop has ended: what could not be saved is told here and now.
void MainWindow::windowClosed() {
    guarded([this] { settings_.save(); });
    showWaitingMessages();
}

std::optional<std::string> MainWindow::endWithoutBoxes() {
    boxesEnded_ = true;
    try {
        settings_.save();
    } catch (const std::exception& error) {
        return errorBoxText(error.what());
    }
    return std::nullopt;
}

void MainWindow::enterSetup() {
    controls_.setVisible(SetupPanel, true);
    for (ControlId id : {CentreFrequencyLabel, MegahertzLabel, FrequencyDisplay}) controls_.setVisible(id, false);
    controls_.setText(PowerLabelEdit, controls_.text(PowerLabel));
    for (ControlId id : {PowerLabel, PowerButton, SetupButton}) controls_.setVisible(id, false);
}

void MainWindow::leaveSetup() {
    guarded([this] {
        const std::string typed = controls_.text(PowerLabelEdit);
        controls_.setText(PowerLabel, typed.empty() ? std::string(kDefaultLabel) : firstCharacters(typed, kPowerLabelLength));
        controls_.setVisible(SetupPanel, false);
        for (ControlId id : {PowerLabel, PowerButton, CentreFrequencyLabel, MegahertzLabel, FrequencyDisplay, SetupButton}) controls_.setVisible(id, true);
        if (portTyped_) reopenPort();
        tuner_.refresh();
    });
}

void MainWindow::reopenPort() {
    portTyped_ = false;
    guarded([this] { link_.reopenPort(); });
}

void MainWindow::timerTicked() {
    guarded([this] { link_.tick(); });
}

void MainWindow::clicked(ControlId id) {
    if (const auto channel = channelOfButton(id)) {
        guarded([&] { tuner_.channelButtonClick(*channel); });
        return;
    }
    if (const auto band = bandOfButton(id)) {
        guarded([&] { tuner_.bandButtonClick(*band); });
        return;
    }
    switch (id) {
        case PowerButton: guarded([this] { tuner_.powerButtonClick(); }); break;
        case SetupButton: enterSetup(); break;
        case OkButton: leaveSetup(); break;
        default: break;
    }
}

void MainWindow::doubleClicked(ControlId id) {
    if (id == FrequencyPanel) enterSetup();
}

void MainWindow::itemChosen(ControlId id) {
    if (id == PortBox) reopenPort();
}

// A name being typed is no port yet: it is tried once the user has done.
void MainWindow::textEdited(ControlId id) {
    if (id == PortBox) portTyped_ = true;
}

void MainWindow::textEntered(ControlId id) {
    if (id == PortBox && portTyped_) reopenPort();
}

void MainWindow::escapePressed(Modifiers held) {
    if (held.shift || held.control || held.alt) return;
    if (controls_.visible(PowerButton) && controls_.enabled(PowerButton)) clicked(PowerButton);
}

std::string MainWindow::crystalText() const { return controls_.text(CrystalBox); }
int MainWindow::separatorIndex() const { return controls_.selectedIndex(SeparatorGroup); }
void MainWindow::setChannelCaption(int channel, std::string_view caption) {
    controls_.setText(channelButton(channel), caption);
}
void MainWindow::setChannelEnabled(int channel, bool enabled) { controls_.setEnabled(channelButton(channel), enabled); }
void MainWindow::setBandEnabled(BandNumber band, bool enabled) { controls_.setEnabled(bandButton(band), enabled); }
void MainWindow::setDisplayText(std::string_view text) { controls_.setText(FrequencyDisplay, text); }
std::string MainWindow::displayText() const { return controls_.text(FrequencyDisplay); }
void MainWindow::setPowerCaption(std::string_view caption) { controls_.setText(PowerButton, caption); }

std::string MainWindow::portBoxText() const { return controls_.text(PortBox); }
void MainWindow::showPortState(PortState state) {
    const bool open = state == PortState::Open;
    controls_.setText(PortLabel, open ? portCaption() : portFailedCaption());
    controls_.setTextColour(PortLabel, open ? SystemColour::WindowText : SystemColour::Red);
    controls_.setVisible(PortNotOpenLabel, !open);
}
void MainWindow::showMessage(std::string_view text) { queueMessage(text); }
void MainWindow::setTicking(bool on) { controls_.setTicking(on); }

std::size_t MainWindow::portListLength() const { return kComListLength; }
int MainWindow::portIndex() const { return controls_.selectedIndex(PortBox); }
void MainWindow::setPortIndex(int index) { controls_.setSelectedIndex(PortBox, index); }
int MainWindow::crystalIndex() const { return controls_.selectedIndex(CrystalBox); }
void MainWindow::setCrystalIndex(int index) { controls_.setSelectedIndex(CrystalBox, index); }
void MainWindow::setSeparatorIndex(int index) { controls_.setSelectedIndex(SeparatorGroup, index); }
std::string MainWindow::label() const { return controls_.text(PowerLabel); }
void MainWindow::setLabel(std::string_view text) { controls_.setText(PowerLabel, text); }
std::string MainWindow::portText() const { return portBoxText(); }
void MainWindow::setPortText(std::string_view text) { controls_.setText(PortBox, text); }

}  // namespace tovirel::ui
