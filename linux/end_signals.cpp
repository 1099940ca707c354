#include "linux/end_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace tovirel::posix {

EndSignals::EndSignals() {
    sigemptyset(&signals_);
    for (int signal : kEndSignals) sigaddset(&signals_, signal);
    sigprocmask(SIG_BLOCK, &signals_, &previous_);
    fd_ = signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

EndSignals::~EndSignals() {
    if (fd_ < 0) return;
    close(fd_);
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void EndSignals::take() const {
    signalfd_siginfo info{};
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
}

}  // namespace tovirel::posix
