#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace tovirel::posix {

// Where sockets, the port, signals and timers wait: a window front-end
// hands them to its own event loop, a headless one to PollLoop. Callbacks
// run on that loop's thread between its other events, message boxes
// included, so each must be safe to run whenever the loop turns.
class EventLoop {
public:
    using Callback = std::function<void()>;
    using TimerId = std::uint64_t;

    virtual ~EventLoop() = default;
    virtual void watch(int fd, Callback onReadable) = 0;
    virtual void unwatch(int fd) = 0;
    // Runs `due` once, `delay` from now (zero: at the loop's next turn);
    // the id cancels it until then.
    virtual TimerId runAfter(std::chrono::milliseconds delay, Callback due) = 0;
    virtual void cancel(TimerId timer) = 0;
};

// The headless event loop: poll over the watched descriptors, with timers.
class PollLoop : public EventLoop {
public:
    void watch(int fd, Callback onReadable) override;
    void unwatch(int fd) override;
    TimerId runAfter(std::chrono::milliseconds delay, Callback due) override;
    void cancel(TimerId timer) override;
    // Waits up to timeoutMs (-1: for ever), or until the next timer is due,
    // and runs the callbacks of the ready descriptors and the due timers;
    // false when poll failed.
    bool runOnce(int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::time_point due;
        Callback callback;
    };
    int waitMs(int timeoutMs) const;
    void runDueTimers();

    std::map<int, Callback> callbacks_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
};

}  // namespace tovirel::posix
