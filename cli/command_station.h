#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "linux/event_loop.h"
#include "linux/settings_store.h"
#include "station/station.h"

namespace tovirel::cli {

// Takes the --port option at args[at] ("--port PATH" or "--port=PATH"),
// moving `at` onto its last word; false when args[at] is no such option.
bool takePortOption(const std::vector<std::string>& args, std::size_t& at, std::optional<std::string>& port);

// The exit status the commands give for an opening: 0 ready, 4 not opened
// (missing, busy, not a serial port, not permitted), 5 setup refused.
int openingStatus(const PortOpening& opening);

// What the window shows in boxes, as lines on the error stream. With an
// event loop, the station ticks once a second while it asks.
class ErrorStreamFace final : public station::Face {
public:
    ErrorStreamFace(std::ostream& err, station::Station& station, posix::EventLoop* loop)
        : err_(err), station_(station), loop_(loop) {}
    ~ErrorStreamFace();
    ErrorStreamFace(const ErrorStreamFace&) = delete;
    ErrorStreamFace& operator=(const ErrorStreamFace&) = delete;

    void showMessage(std::string_view text) override { err_ << text << std::endl; }
    void showPortState(PortState) override {}
    void setTicking(bool on) override;

private:
    void ticked();

    std::ostream& err_;
    station::Station& station_;
    posix::EventLoop* loop_;
    std::optional<posix::EventLoop::TimerId> timer_;
};

// A command's station, on the settings file at the path, loaded at once:
// its problems told on the error stream. With an event loop, the port is
// looked after once a second while the station asks.
class CommandStation {
public:
    CommandStation(const std::string& settingsPath, SerialPort& port, std::ostream& err,
                   posix::EventLoop* loop = nullptr);
    ~CommandStation();
    CommandStation(const CommandStation&) = delete;
    CommandStation& operator=(const CommandStation&) = delete;

    station::Station* operator->() { return &station_; }
    const station::Station* operator->() const { return &station_; }
    // False, and the reason told, when the file could not be written.
    bool save();

private:
    std::ostream& err_;
    posix::PosixSettingsStore store_;
    station::Station station_;
    ErrorStreamFace face_;
};

}  // namespace tovirel::cli
