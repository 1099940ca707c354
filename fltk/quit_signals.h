#pragma once

#include <functional>

#include "linux/end_signals.h"

namespace tovirel::fltk {

// While it lives, the end signals run `quit` on the window's event loop
// instead of killing the program, so the settings are still saved.
class QuitOnSignals {
public:
    explicit QuitOnSignals(std::function<void()> quit);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static void readable(int fd, void* self);

    posix::EndSignals signals_;
    std::function<void()> quit_;
};

}  // namespace tovirel::fltk
