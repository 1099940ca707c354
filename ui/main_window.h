#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "link/serial_link.h"
#include "station/station.h"
#include "ui/controls.h"
#include "ui/tuner.h"

namespace tovirel::ui {

// The platform's services the window stands on, besides the station.
struct Platform {
    Controls& controls;
    Dialogs& dialogs;
    Clipboard& clipboard;
    // Says a warning that needs no answer; without it, a box does.
    std::function<void(std::string_view)> warn;
};

// The main window's behaviour: its handlers, the view the tuning works
// through, and the face the station reports on. Every entry point shows
// what goes wrong in the error box and leaves the window usable.
class MainWindow : private TunerView, private station::Face {
public:
    MainWindow(const Platform& platform, station::Station& station);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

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
    void showSettings(const Settings& settings);
    void keepChoices(Settings& settings) const;
    void save();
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
    // station::Face
    void showMessage(std::string_view text) override;
    void warn(std::string_view text) override;
    void showPortState(PortState state) override;
    void setTicking(bool on) override;

    Controls& controls_;
    Dialogs& dialogs_;
    std::function<void(std::string_view)> warn_;
    station::Station& station_;
    Tuner tuner_;
    bool portTyped_ = false;
    bool showingBox_ = false;
    bool boxesEnded_ = false;
    bool shown_ = false;
    std::function<void()> afterShown_;
    std::deque<Box> waitingBoxes_;
};

}  // namespace tovirel::ui
