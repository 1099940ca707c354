#include "linux/headless_session.h"

#include "linux/settings_location.h"

namespace tovirel::posix {

DisplayChoices SavedChoices::displayChoices() const {
    const bool crystalChosen = crystal >= 0 && static_cast<std::size_t>(crystal) < kCrystalChoices.size();
    return {crystalChosen ? std::string(kCrystalChoices[static_cast<std::size_t>(crystal)]) : std::string(), separator};
}

HeadlessSession::HeadlessSession(const std::string& settingsPath, SerialPort& port, PortView& portView)
    : store_(settingsPath),
      link_(port, portView),
      session_(link_),
      settings_(store_, session_.state(), saved_, kSettingsFormat) {
    settings_.load();
}

std::string HeadlessSession::savedPortName(const PortLister& listPorts) const {
    if (!saved_.portPath.empty()) return saved_.portPath;
    if (saved_.port < 0) return {};
    const std::vector<std::string> names = listPorts();
    const auto index = static_cast<std::size_t>(saved_.port);
    return index < names.size() ? names[index] : std::string();
}

bool HeadlessSession::save(std::ostream& err) {
    try {
        settings_.save();
        return true;
    } catch (const SettingsWriteError& error) {
        err << error.what() << ".\n";
        return false;
    }
}

}  // namespace tovirel::posix
