#include "cli/command_station.h"

#include <utility>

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

int openingStatus(const PortOpening& opening) {
    switch (opening.result) {
        case PortOpening::Result::Ready: return 0;
        case PortOpening::Result::NotConfigured: return 5;
        case PortOpening::Result::NotOpened: break;
    }
    return 4;
}

ErrorStreamFace::~ErrorStreamFace() { setTicking(false); }

void ErrorStreamFace::setTicking(bool on) {
    if (loop_ == nullptr || on == timer_.has_value()) return;
    if (!on) {
        loop_->cancel(*std::exchange(timer_, std::nullopt));
        return;
    }
    timer_ = loop_->runAfter(std::chrono::seconds(1), [this] { ticked(); });
}

void ErrorStreamFace::ticked() {
    timer_ = loop_->runAfter(std::chrono::seconds(1), [this] { ticked(); });
    station_.tick();
}

CommandStation::CommandStation(const std::string& settingsPath, SerialPort& port, std::ostream& err,
                               posix::EventLoop* loop)
    : err_(err), store_(settingsPath), station_(port, store_, posix::kSettingsFormat), face_(err, station_, loop) {
    station_.showOn(&face_);
    station_.load();
}

CommandStation::~CommandStation() { station_.showOn(nullptr); }

bool CommandStation::save() {
    try {
        station_.save();
        return true;
    } catch (const SettingsWriteError& error) {
        err_ << error.what() << ".\n";
        return false;
    }
}

}  // namespace tovirel::cli
