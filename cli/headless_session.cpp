#include "cli/headless_session.h"

#include "linux/settings_location.h"

namespace tovirel::cli {

bool takePortOption(const std::vector<std::string>& args, std::size_t& at, std::optional<std::string>& port) {
    constexpr std::string_view kWithValue = "--port=";
    const std::string& arg = args[at];
    if (arg == "--port" && at + 1 < args.size()) {
        port = args[++at];
        return true;
    }
    if (!arg.starts_with(kWithValue)) return false;
    port = arg.substr(kWithValue.size());
    return true;
}

DisplayChoices SavedChoices::displayChoices() const {
    const bool crystalChosen = crystal >= 0 && static_cast<std::size_t>(crystal) < kCrystalChoices.size();
    return {crystalChosen ? std::string(kCrystalChoices[static_cast<std::size_t>(crystal)]) : std::string(), separator};
}

int openingStatus(const PortOpening& opening) {
    switch (opening.result) {
        case PortOpening::Result::Ready: return 0;
        case PortOpening::Result::NotConfigured: return 5;
        case PortOpening::Result::NotOpened: break;
    }
    return 4;
}

void QuietPortView::showMessage(std::string_view text) { err_ << text << std::endl; }

HeadlessSession::HeadlessSession(const std::string& settingsPath, SerialPort& port, std::ostream& err)
    : err_(err),
      store_(settingsPath),
      portView_(err),
      link_(port, portView_),
      session_(link_),
      settings_(store_, session_.state(), saved_, posix::kSettingsFormat) {
    settings_.load();
}

std::string HeadlessSession::portName(const std::optional<std::string>& option, const PortLister& listPorts) const {
    if (option) return *option;
    if (!saved_.portPath.empty()) return saved_.portPath;
    if (saved_.port < 0) return {};
    const std::vector<std::string> names = listPorts();
    const auto index = static_cast<std::size_t>(saved_.port);
    return index < names.size() ? names[index] : std::string();
}

PortOpening HeadlessSession::openPort(const std::string& portName) {
    portView_.portName = portName;
    return link_.openPort();
}

bool HeadlessSession::bringBackLostPort() {
    if (!link_.retryLostPort()) return false;
    session_.sendAgain();
    return true;
}

bool HeadlessSession::save() {
    try {
        settings_.save();
        return true;
    } catch (const SettingsWriteError& error) {
        err_ << error.what() << ".\n";
        return false;
    }
}

}  // namespace tovirel::cli
