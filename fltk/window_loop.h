#pragma once

#include <map>
#include <memory>

#include "linux/event_loop.h"

namespace tovirel::fltk {

// The window's event loop as the system side's event loop. Callbacks run
// whenever FLTK waits, inside a message box's loop too: the frequency
// service and the port watcher must go on while a box is up.
class WindowLoop : public posix::EventLoop {
public:
    WindowLoop() = default;
    ~WindowLoop() override;
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    void watch(int fd, Callback onReadable) override;
    void unwatch(int fd) override;
    TimerId runAfter(std::chrono::milliseconds delay, Callback due) override;
    void cancel(TimerId timer) override;

private:
    struct Timer {
        WindowLoop* loop;
        TimerId id;
        Callback callback;
    };
    static void readable(int fd, void* self);
    static void timerDue(void* timer);

    std::map<int, Callback> callbacks_;
    std::map<TimerId, std::unique_ptr<Timer>> timers_;
    TimerId nextTimer_ = 1;
};

}  // namespace tovirel::fltk
