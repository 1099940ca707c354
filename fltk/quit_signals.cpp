#include "linux/quit_signals.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace tovirel::posix {
namespace {

// The handler may only write to a pipe; the loop reads it.
int gWakeWriteEnd = -1;
int gWakeReadEnd = -1;

extern "C" void wakeLoop(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gWakeWriteEnd, &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    gWakeReadEnd = ends[0];
    gWakeWriteEnd = ends[1];
    Fl::add_fd(gWakeReadEnd, FL_READ, readable, this);
    struct sigaction action {};
    action.sa_handler = wakeLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
    if (gWakeReadEnd < 0) return;
    for (int signal : kEndSignals) std::signal(signal, SIG_DFL);
    Fl::remove_fd(gWakeReadEnd);
    ::close(gWakeReadEnd);
    ::close(gWakeWriteEnd);
    gWakeReadEnd = gWakeWriteEnd = -1;
}

void QuitOnSignals::readable(int fd, void* self) {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    static_cast<QuitOnSignals*>(self)->quit_();
}

}  // namespace tovirel::posix
