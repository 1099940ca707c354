#include "cli/headless_session.h"

#include <utility>

#include "i18n/i18n.h"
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

QuietPortView::~QuietPortView() { setTicking(false); }

int openingStatus(const PortOpening& opening) {
    switch (opening.result) {
        case PortOpening::Result::Ready: return 0;
        case PortOpening::Result::NotConfigured: return 5;
        case PortOpening::Result::NotOpened: break;
    }
    return 4;
}

void QuietPortView::showMessage(std::string_view text) { err_ << text << std::endl; }

// Only the port found while serving is news: where it stood at start is
// told with the listening address.
void QuietPortView::showPortState(PortState state) {
    const PortState before = std::exchange(shown_, state);
    if (journal_ == nullptr || state != PortState::Open || before == PortState::Open) return;
    if (before == PortState::Lost) *journal_ << i18n::text(i18n::Msg::ServePortBack, portName) << std::endl;
    if (before == PortState::NotOpen) *journal_ << i18n::text(i18n::Msg::ServePortFound, portName) << std::endl;
}

void QuietPortView::setTicking(bool on) {
    if (loop_ == nullptr || on == timer_.has_value()) return;
    if (!on) {
        loop_->cancel(*std::exchange(timer_, std::nullopt));
        return;
    }
    timer_ = loop_->runAfter(std::chrono::seconds(1), [this] { ticked(); });
}

void QuietPortView::ticked() {
    timer_ = loop_->runAfter(std::chrono::seconds(1), [this] { ticked(); });
    if (tick) tick();
}

HeadlessSession::HeadlessSession(const std::string& settingsPath, SerialPort& port, std::ostream& err,
                                 Running running)
    : err_(err),
      store_(settingsPath),
      portView_(err, running.journal, running.loop),
      link_(port, portView_),
      session_(link_),
      settings_(store_, session_.state(), saved_, posix::kSettingsFormat) {
    portView_.tick = [this] { link_.tick(); };
    link_.onPortReady([this] { session_.sendAgain(); });
    settings_.load();
}

std::optional<std::string> HeadlessSession::portName(const std::optional<std::string>& option) const {
    if (option) return *option;
    if (settings_.portChosen()) return saved_.portPath;
    return std::nullopt;
}

PortOpening HeadlessSession::openPort(const std::string& portName) {
    portView_.portName = portName;
    return link_.openPort();
}

PortOpening HeadlessSession::openPortAtStart(const std::string& portName) {
    portView_.portName = portName;
    return link_.openPortAtStart();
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
