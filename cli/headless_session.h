#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/serial_link.h"
#include "linux/settings_store.h"
#include "settings/settings_file.h"
#include "tuning/session.h"

namespace tovirel::posix {

using PortLister = std::function<std::vector<std::string>()>;

// The saved choices a command without the window reads and writes back unchanged.
struct SavedChoices : SettingsView {
    int port = -1;
    std::string portPath;
    int crystal = -1;
    int separator = 0;
    std::string labelText;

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

// The window's session without the window, loaded from the settings file.
class HeadlessSession {
public:
    HeadlessSession(const std::string& settingsPath, SerialPort& port, PortView& portView);

    // The port the window last used: its path, or for a file written before
    // paths were kept, its place in the list of the ports present.
    std::string savedPortName(const PortLister& listPorts) const;
    Session& session() { return session_; }
    DisplayChoices displayChoices() const { return saved_.displayChoices(); }
    const std::optional<std::string>& rigctlSetting() const { return settings_.rigctlSetting(); }
    // False, and the reason on err, when the file could not be written.
    bool save(std::ostream& err);

private:
    PosixSettingsStore store_;
    SavedChoices saved_;
    SerialLink link_;
    Session session_;
    SettingsFile settings_;
};

}  // namespace tovirel::posix
