#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "linux/event_loop.h"
#include "linux/settings_store.h"
#include "settings/settings_file.h"
#include "tuning/session.h"

namespace tovirel::cli {

// Takes the --port option at args[at] ("--port PATH" or "--port=PATH"),
// moving `at` onto its last word; false when args[at] is no such option.
bool takePortOption(const std::vector<std::string>& args, std::size_t& at, std::optional<std::string>& port);

// The saved choices a command without the window reads and writes back unchanged.
struct SavedChoices : SettingsView {
    int port = -1;
    std::string portPath;
    int crystal = -1;
    int separator = 0;
    std::string labelText;

    std::size_t portListLength() const override { return kComListLength; }
    int portIndex() const override { return port; }
    void setPortIndex(int index) override { port = index; }
    std::string portText() const override { return portPath; }
    void setPortText(std::string_view text) override { portPath = text; }
    int crystalIndex() const override { return crystal; }
    void setCrystalIndex(int index) override { crystal = index; }
    int separatorIndex() const override { return separator; }
    void setSeparatorIndex(int index) override { separator = index; }
    std::string label() const override { return labelText; }
    void setLabel(std::string_view text) override { labelText = text; }

    DisplayChoices displayChoices() const;
};

// The port's messages, which the window shows in boxes, as lines on the
// error stream; the port named on the command line stands in the box. With
// a journal, the port found again is told there; with an event loop, the
// link is looked after once a second while it asks.
class QuietPortView : public PortView {
public:
    QuietPortView(std::ostream& err, std::ostream* journal, posix::EventLoop* loop)
        : err_(err), journal_(journal), loop_(loop) {}
    ~QuietPortView() override;
    QuietPortView(const QuietPortView&) = delete;
    QuietPortView& operator=(const QuietPortView&) = delete;

    std::string portName;
    std::function<void()> tick;

    std::string portBoxText() const override { return portName; }
    void showPortState(PortState state) override;
    void showMessage(std::string_view text) override;
    void setTicking(bool on) override;

private:
    void ticked();

    std::ostream& err_;
    std::ostream* journal_;
    posix::EventLoop* loop_;
    std::optional<posix::EventLoop::TimerId> timer_;
    PortState shown_ = PortState::NotChosen;
};

// Where a command without the window tells what happens while it runs:
// the journal of the service and the loop it waits in. A one-shot command
// has neither.
struct Running {
    std::ostream* journal = nullptr;
    posix::EventLoop* loop = nullptr;
};

// The exit status the commands give for an opening: 0 ready, 4 not opened
// (missing, busy, not a serial port, not permitted), 5 setup refused.
int openingStatus(const PortOpening& opening);

// The window's session without the window, loaded from the settings file.
class HeadlessSession {
public:
    HeadlessSession(const std::string& settingsPath, SerialPort& port, std::ostream& err, Running running = {});

    // The port named on the command line, else the one saved by path; none
    // when neither names one: the Nth port present may be the console.
    std::optional<std::string> portName(const std::optional<std::string>& option) const;
    // Opens the port for the board; what went wrong is told on the error stream.
    PortOpening openPort(const std::string& portName);
    // The same for the service: the board gets the word on show once the
    // port opens, now or when it is found later.
    PortOpening openPortAtStart(const std::string& portName);
    // Makes portName the window's port, kept by the next save.
    void choosePort(const std::string& portName) { saved_.portPath = portName; }
    Session& session() { return session_; }
    DisplayChoices displayChoices() const { return saved_.displayChoices(); }
    const std::optional<std::string>& rigctlSetting() const { return settings_.rigctlSetting(); }
    const std::optional<std::string>& rigctlAllowSetting() const { return settings_.rigctlAllowSetting(); }
    const std::optional<std::string>& webSetting() const { return settings_.webSetting(); }
    PortState portState() const { return link_.state(); }
    void onPortStateChanged(std::function<void()> changed) { link_.onStateChanged(std::move(changed)); }
    const std::string& label() const { return saved_.labelText; }
    LineProblem::Kind lastLineProblem() const { return link_.lastLineProblem(); }
    // False, and the reason told, when the file could not be written.
    bool save();

private:
    std::ostream& err_;
    posix::PosixSettingsStore store_;
    SavedChoices saved_;
    QuietPortView portView_;
    SerialLink link_;
    Session session_;
    SettingsFile settings_;
};

}  // namespace tovirel::cli
