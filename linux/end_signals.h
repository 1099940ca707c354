#pragma once

#include <signal.h>

#include <array>

namespace tovirel::posix {

// The session or the terminal ending, or a plain kill: the program saves
// its settings and ends.
inline constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// While it lives, the end signals are blocked and arrive as input on a
// descriptor the event loop watches, so the program always ends between
// two events and saves first. Made before anything can start a thread that
// would take them.
class EndSignals {
public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // -1 when the system gave none; the signals then end the program as usual.
    int fd() const { return fd_; }
    // Takes the waiting signals, which would otherwise end the program once
    // unblocked.
    void take() const;

private:
    sigset_t signals_{};
    sigset_t previous_{};
    int fd_ = -1;
};

}  // namespace tovirel::posix
