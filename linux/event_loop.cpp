#include "linux/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace tovirel::posix {

void PollLoop::watch(int fd, Callback onReadable) { callbacks_[fd] = std::move(onReadable); }

void PollLoop::unwatch(int fd) { callbacks_.erase(fd); }

PollLoop::TimerId PollLoop::runAfter(std::chrono::milliseconds delay, Callback due) {
    const TimerId id = nextTimer_++;
    timers_.emplace(id, Timer{Clock::now() + delay, std::move(due)});
    return id;
}

void PollLoop::cancel(TimerId timer) { timers_.erase(timer); }

int PollLoop::waitMs(int timeoutMs) const {
    if (timers_.empty()) return timeoutMs;
    const auto earliest = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
                              return a.second.due < b.second.due;
                          })->second.due;
    const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()).count();
    const int timerMs = static_cast<int>(std::clamp<long long>(untilDue, 0, INT_MAX));
    return timeoutMs < 0 ? timerMs : std::min(timeoutMs, timerMs);
}

bool PollLoop::runOnce(int timeoutMs) {
    std::vector<pollfd> fds;
    for (const auto& [fd, callback] : callbacks_) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), waitMs(timeoutMs)) < 0) return errno == EINTR;
    for (const pollfd& ready : fds) {
        if (ready.revents == 0) continue;
        // An earlier callback may have let this descriptor go.
        const auto found = callbacks_.find(ready.fd);
        if (found == callbacks_.end()) continue;
        const Callback callback = found->second;
        callback();
    }
    runDueTimers();
    return true;
}

// Timers a callback adds now wait for the next turn, so a timer that
// renews itself cannot hold the loop.
void PollLoop::runDueTimers() {
    const Clock::time_point now = Clock::now();
    std::vector<TimerId> due;
    for (const auto& [id, timer] : timers_) {
        if (timer.due <= now) due.push_back(id);
    }
    std::sort(due.begin(), due.end(), [this](TimerId a, TimerId b) { return timers_.at(a).due < timers_.at(b).due; });
    for (TimerId id : due) {
        const auto found = timers_.find(id);
        if (found == timers_.end()) continue;  // cancelled by an earlier one
        const Callback callback = std::move(found->second.callback);
        timers_.erase(found);
        callback();
    }
}

}  // namespace tovirel::posix
