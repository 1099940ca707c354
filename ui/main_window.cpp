#include "ui/main_window.h"

#include <exception>

#include "tuning/text.h"

namespace tovirel::ui {
namespace {

using enum ControlId;

constexpr std::size_t kLabelLength = 6;

ControlId bandButton(BandNumber band) {
    switch (band) {
        case kBand20: return Button11;
        case kBand40: return Button12;
        default: return Button13;
    }
}

std::optional<BandNumber> bandOfButton(ControlId id) {
    switch (id) {
        case Button11: return kBand20;
        case Button12: return kBand40;
        case Button13: return kBand80;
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
      settings_(platform.settingsStore, session_.state(), *this, platform.settingsFormat) {}

void MainWindow::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        dialogs_.showError(errorBoxText(error.what()));
    }
}

// A busy clipboard must not keep the port closed: the port still opens,
// then the error is shown.
void MainWindow::FormShow() {
    guarded([this] {
        controls_.placeWindow(kFormLeft, kFormTop);
        settings_.load();
        std::exception_ptr refreshError;
        try {
            tuner_.RefreshEdit();
        } catch (...) {
            refreshError = std::current_exception();
        }
        link_.OpenCOMPort();
        if (refreshError) std::rethrow_exception(refreshError);
    });
    if (const auto problem = settings_.readProblem()) dialogs_.showError(errorBoxText(*problem));
}

void MainWindow::FormDestroy() {
    guarded([this] { settings_.save(); });
}

void MainWindow::F_ClickChange() {
    controls_.setVisible(SetQuartz, true);
    for (ControlId id : {Label2, Label3, Edit1}) controls_.setVisible(id, false);
    controls_.setText(EditF, controls_.text(L_Click));
    for (ControlId id : {L_Click, Button14, SetupBut}) controls_.setVisible(id, false);
}

void MainWindow::OkSetClick() {
    guarded([this] {
        const std::string typed = controls_.text(EditF);
        controls_.setText(L_Click, typed.empty() ? std::string(kDefaultLabel) : firstCharacters(typed, kLabelLength));
        controls_.setVisible(SetQuartz, false);
        for (ControlId id : {L_Click, Button14, Label2, Label3, Edit1, SetupBut}) controls_.setVisible(id, true);
        tuner_.RefreshEdit();
    });
}

void MainWindow::CBChange() {
    guarded([this] { link_.CBChange(); });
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
        case Button14: guarded([this] { tuner_.Button14Click(); }); break;
        case SetupBut: F_ClickChange(); break;
        case OkSet: OkSetClick(); break;
        default: break;
    }
}

void MainWindow::doubleClicked(ControlId id) {
    if (id == Panel5) F_ClickChange();
}

void MainWindow::textChanged(ControlId id) {
    if (id == ComBox) CBChange();
}

void MainWindow::escapePressed() {
    if (controls_.visible(Button14) && controls_.enabled(Button14)) clicked(Button14);
}

std::string MainWindow::crystalText() const { return controls_.text(FrequQuartz); }
int MainWindow::separatorIndex() const { return controls_.selectedIndex(RadioGroup1); }
void MainWindow::setChannelCaption(int channel, std::string_view caption) {
    controls_.setText(channelButton(channel), caption);
}
void MainWindow::setChannelEnabled(int channel, bool enabled) { controls_.setEnabled(channelButton(channel), enabled); }
void MainWindow::setBandEnabled(BandNumber band, bool enabled) { controls_.setEnabled(bandButton(band), enabled); }
void MainWindow::setDisplayText(std::string_view text) { controls_.setText(Edit1, text); }
std::string MainWindow::displayText() const { return controls_.text(Edit1); }
void MainWindow::setPowerCaption(std::string_view caption) { controls_.setText(Button14, caption); }

std::string MainWindow::portBoxText() const { return controls_.text(ComBox); }
void MainWindow::setPortLabel(std::string_view caption, bool alarm) {
    controls_.setText(Label6, caption);
    controls_.setTextColour(Label6, alarm ? SystemColour::Red : SystemColour::WindowText);
}
void MainWindow::setPortNotOpenVisible(bool visible) { controls_.setVisible(Label4, visible); }
void MainWindow::showMessage(std::string_view text) { dialogs_.showMessage(text); }

int MainWindow::portIndex() const { return controls_.selectedIndex(ComBox); }
void MainWindow::setPortIndex(int index) { controls_.setSelectedIndex(ComBox, index); }
int MainWindow::crystalIndex() const { return controls_.selectedIndex(FrequQuartz); }
void MainWindow::setCrystalIndex(int index) { controls_.setSelectedIndex(FrequQuartz, index); }
void MainWindow::setSeparatorIndex(int index) { controls_.setSelectedIndex(RadioGroup1, index); }
std::string MainWindow::label() const { return controls_.text(L_Click); }
void MainWindow::setLabel(std::string_view text) { controls_.setText(L_Click, text); }
std::string MainWindow::portText() const { return portBoxText(); }
void MainWindow::setPortText(std::string_view text) { controls_.setText(ComBox, text); }

}  // namespace tovirel::ui
