#include "linux/poll_loop.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace tovirel::posix {

void PollLoop::watch(int fd, std::function<void()> onReadable) { callbacks_[fd] = std::move(onReadable); }

void PollLoop::unwatch(int fd) { callbacks_.erase(fd); }

bool PollLoop::runOnce(int timeoutMs) {
    std::vector<pollfd> fds;
    for (const auto& [fd, callback] : callbacks_) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), timeoutMs) < 0) return errno == EINTR;
    for (const pollfd& ready : fds) {
        if (ready.revents == 0) continue;
        // An earlier callback may have let this descriptor go.
        const auto found = callbacks_.find(ready.fd);
        if (found == callbacks_.end()) continue;
        const std::function<void()> callback = found->second;
        callback();
    }
    return true;
}

}  // namespace tovirel::posix
