#pragma once

#include <deque>
#include <functional>
#include <string>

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
    // A port is opened only once the user has chosen one: with none in the
    // settings, the start opens the setup panel instead of trying a name.
    bool portChoiceRequired = false;
};

// The main window's behaviour: its handlers, and the views the tuning, the
// link and the settings work through. Every entry point shows what goes
// wrong in the error box and leaves the window usable.
class MainWindow : private TunerView, private PortView, private SettingsView {
public:
    explicit MainWindow(const Platform& platform);

    // The tuning every front-end shares; the window is one of its observers.
    Session& session() { return session_; }
    // The Rigctl and RigctlAllow keys as the settings file had them at load.
    const std::optional<std::string>& rigctlSetting() const { return settings_.rigctlSetting(); }
    const std::optional<std::string>& rigctlAllowSetting() const { return settings_.rigctlAllowSetting(); }
    // The Web key, the same way.
    const std::optional<std::string>& webSetting() const { return settings_.webSetting(); }
    PortState portState() const { return link_.state(); }
    // Who else hears that the port's state changed (the page).
    void whenPortStateChanged(std::function<void()> changed) { link_.onStateChanged(std::move(changed)); }
    // The label over the power button.
    std::string labelShown() const { return label(); }

    void windowShown();
    // Runs `next` once windowShown has run, or at once if it has.
    void whenShown(std::function<void()> next);
    void windowClosed();
    // The program ends where a box would show on no display, or hold the
    // end of the session: only saves, says what went wrong, if anything,
    // and shows no box from then on.
    std::optional<std::string> endWithoutBoxes();
    // A message box for the user, shown from the top of the event loop.
    void queueMessage(std::string_view text);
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
    // Soon after Controls::callSoon, between other events: the boxes asked
    // for meanwhile, one at a time. A box runs its own event loop, in which
    // the service and the port watcher go on and may ask for more.
    void showWaitingMessages();
    // Esc, with the keys held with it: alone, it presses the power button.
    void escapePressed(Modifiers held);

private:
    struct Box {
        std::string text;
        bool error = false;
    };

    void guarded(const std::function<void()>& handler);
    void queueBox(Box box);
    void openPortAtStart();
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
    void showPortState(PortState state) override;
    void showMessage(std::string_view text) override;
    void setTicking(bool on) override;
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
    bool portChoiceRequired_;
    bool portTyped_ = false;
    bool showingBox_ = false;
    bool boxesEnded_ = false;
    bool shown_ = false;
    std::function<void()> afterShown_;
    std::deque<Box> waitingBoxes_;
};

}  // namespace tovirel::ui
