#pragma once

#include <array>
#include <csignal>
#include <functional>

namespace tovirel::posix {

// The session or the terminal ending, or a plain kill: the program saves
// its settings and ends.
inline constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// While it lives, SIGTERM, SIGINT and SIGHUP (the session or the terminal
// ending) run `quit` on the event loop's thread instead of killing the
// program, so the settings are still saved.
class QuitOnSignals {
public:
    explicit QuitOnSignals(std::function<void()> quit);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static void readable(int fd, void* self);

    std::function<void()> quit_;
};

}  // namespace tovirel::posix
