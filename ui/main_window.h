#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/serial_link.h"
#include "settings/settings_file.h"
#include "tuning/session.h"
#include "ui/tuner.h"
#include "ui/controls.h"

namespace tovirel::ui {

// The platform's services the window stands on.
struct Platform {
    Controls& controls;
    Dialogs& dialogs;
    Clipboard& clipboard;
    SerialPort& port;
    SettingsStore& settingsStore;
    SettingsFormat settingsFormat = {};
};

// The main window's behaviour: its handlers, and the views the tuning, the
// link and the settings work through. Every entry point shows what goes
// wrong in the error box and leaves the window usable.
class MainWindow : private TunerView, private PortView, private SettingsView {
public:
    explicit MainWindow(const Platform& platform);

    // The tuning every front-end shares; the window is one of its observers.
    Session& session() { return session_; }
    // The Rigctl key as the settings file had it at load.
    const std::optional<std::string>& rigctlSetting() const { return settings_.rigctlSetting(); }

    void windowShown();
    void windowClosed();
    void enterSetup();
    void leaveSetup();

    // Events as the front-end reports them.
    void clicked(ControlId id);
    void doubleClicked(ControlId id);
    // A list box's entry chosen from its list.
    void itemChosen(ControlId id);
    // Each change the user types into a box.
    void textEdited(ControlId id);
    // Enter in a box, or the box left, after typing.
    void textEntered(ControlId id);
    // Once a second while Controls::setTicking asks for it.
    void timerTicked();
    // Soon after Controls::callSoon, between other events.
    void showWaitingMessages();
    // Esc with no Shift, Ctrl or Alt.
    void escapePressed();

private:
    void guarded(const std::function<void()>& handler);
    void reopenPort();

    // TunerView
    std::string crystalText() const override;
    int separatorIndex() const override;
    void setChannelCaption(int channel, std::string_view caption) override;
    void setChannelEnabled(int channel, bool enabled) override;
    void setBandEnabled(BandNumber band, bool enabled) override;
    void setDisplayText(std::string_view text) override;
    std::string displayText() const override;
    void setPowerCaption(std::string_view caption) override;
    // PortView
    std::string portBoxText() const override;
    void setPortLabel(std::string_view caption, bool alarm) override;
    void setPortNotOpenVisible(bool visible) override;
    void showMessage(std::string_view text) override;
    void watchForLostPort(bool watch) override;
    // SettingsView
    std::size_t portListLength() const override;
    int portIndex() const override;
    void setPortIndex(int index) override;
    int crystalIndex() const override;
    void setCrystalIndex(int index) override;
    void setSeparatorIndex(int index) override;
    std::string label() const override;
    void setLabel(std::string_view text) override;
    std::string portText() const override;
    void setPortText(std::string_view text) override;

    Controls& controls_;
    Dialogs& dialogs_;
    SerialLink link_;
    Session session_;
    Tuner tuner_;
    SettingsFile settings_;
    bool portTyped_ = false;
    int handlersRunning_ = 0;
    std::vector<std::string> waitingMessages_;
};

}  // namespace tovirel::ui
