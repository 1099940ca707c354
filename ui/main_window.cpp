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

MainWindow::MainWindow(const Platform& platform, station::Station& station)
    : controls_(platform.controls),
      dialogs_(platform.dialogs),
      warn_(platform.warn),
      station_(station),
      tuner_(*this, platform.clipboard, station.session()) {
    station_.showOn(this);
}

MainWindow::~MainWindow() { station_.showOn(nullptr); }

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
        station_.load();
        showSettings(station_.settings());
    });
    guarded([this] { tuner_.refresh(); });
    guarded([this] { openPortAtStart(); });
    if (const auto problem = station_.readProblem()) queueBox({errorBoxText(*problem), true});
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
    if (station_.opensOnlyAChosenPort() && !station_.settings().portChosen()) {
        station_.forgetPort();
        enterSetup();
        return;
    }
    station_.openPortAtStart(controls_.text(PortBox));
}

// A list choice first, then a port by name, as the settings keep them.
void MainWindow::showSettings(const Settings& settings) {
    controls_.setSelectedIndex(PortBox, settings.portIndex);
    if (!settings.portName.empty()) controls_.setText(PortBox, settings.portName);
    controls_.setSelectedIndex(CrystalBox, settings.crystalIndex);
    controls_.setSelectedIndex(SeparatorGroup, settings.separatorIndex);
    controls_.setText(PowerLabel, settings.label);
}

void MainWindow::keepChoices(Settings& settings) const {
    settings.portIndex = controls_.selectedIndex(PortBox);
    settings.portName = controls_.text(PortBox);
    settings.crystalIndex = controls_.selectedIndex(CrystalBox);
    settings.separatorIndex = controls_.selectedIndex(SeparatorGroup);
    settings.label = controls_.text(PowerLabel);
}

void MainWindow::save() {
    keepChoices(station_.settings());
    station_.save();
}

// The event loop has ended: what could not be saved is told here and now.
void MainWindow::windowClosed() {
    guarded([this] { save(); });
    showWaitingMessages();
}

std::optional<std::string> MainWindow::endWithoutBoxes() {
    boxesEnded_ = true;
    try {
        save();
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
        station_.setLabel(controls_.text(PowerLabel));
        controls_.setVisible(SetupPanel, false);
        for (ControlId id : {PowerLabel, PowerButton, CentreFrequencyLabel, MegahertzLabel, FrequencyDisplay, SetupButton}) controls_.setVisible(id, true);
        if (portTyped_) reopenPort();
        tuner_.refresh();
    });
}

void MainWindow::reopenPort() {
    portTyped_ = false;
    guarded([this] { station_.reopenPort(controls_.text(PortBox)); });
}

void MainWindow::timerTicked() {
    guarded([this] { station_.tick(); });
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

void MainWindow::showPortState(PortState state) {
    const bool open = state == PortState::Open;
    controls_.setText(PortLabel, open ? portCaption() : portFailedCaption());
    controls_.setTextColour(PortLabel, open ? SystemColour::WindowText : SystemColour::Red);
    controls_.setVisible(PortNotOpenLabel, !open);
}
void MainWindow::showMessage(std::string_view text) { queueMessage(text); }
void MainWindow::warn(std::string_view text) {
    if (warn_) {
        warn_(text);
        return;
    }
    queueMessage(text);
}
void MainWindow::setTicking(bool on) { controls_.setTicking(on); }

}  // namespace tovirel::ui
