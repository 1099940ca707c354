#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "linux/settings_store.h"
#include "settings/settings_file.h"
#include "tuning/session.h"
#include "ui/layout.h"

namespace tovirel::cli {

using PortLister = std::function<std::vector<std::string>()>;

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

    // The window's list, which a stored index counts in.
    std::size_t portListLength() const override { return ui::kPortNames.size(); }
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
// error stream; the port named on the command line stands in the box.
class QuietPortView : public PortView {
public:
    explicit QuietPortView(std::ostream& err) : err_(err) {}

    std::string portName;

    std::string portBoxText() const override { return portName; }
    void setPortLabel(std::string_view, bool) override {}
    void setPortNotOpenVisible(bool) override {}
    void showMessage(std::string_view text) override;
    void watchForLostPort(bool) override {}

private:
    std::ostream& err_;
};

// The exit status the commands give for an opening: 0 ready, 4 not opened
// (missing, busy, not a serial port, not permitted), 5 setup refused.
int openingStatus(const PortOpening& opening);

// The window's session without the window, loaded from the settings file.
class HeadlessSession {
public:
    HeadlessSession(const std::string& settingsPath, SerialPort& port, std::ostream& err);

    // The port named on the command line, else the one the window last used:
    // its path, or for a file written before paths were kept, its place in
    // the list of the ports present.
    std::string portName(const std::optional<std::string>& option, const PortLister& listPorts) const;
    // Opens the port for the board; what went wrong is told on the error stream.
    PortOpening openPort(const std::string& portName);
    // Makes portName the window's port, kept by the next save.
    void choosePort(const std::string& portName) { saved_.portPath = portName; }
    Session& session() { return session_; }
    DisplayChoices displayChoices() const { return saved_.displayChoices(); }
    const std::optional<std::string>& rigctlSetting() const { return settings_.rigctlSetting(); }
    bool portLost() const { return link_.portLost(); }
    // Opens the lost port again and sends it the word on show; true when back.
    bool bringBackLostPort();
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
