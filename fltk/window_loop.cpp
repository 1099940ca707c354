#include "fltk/window_loop.h"

#include <FL/Fl.H>

namespace tovirel::fltk {

WindowLoop::~WindowLoop() {
    for (const auto& [fd, callback] : callbacks_) Fl::remove_fd(fd);
    for (const auto& [id, timer] : timers_) Fl::remove_timeout(timerDue, timer.get());
}

void WindowLoop::watch(int fd, Callback onReadable) {
    callbacks_[fd] = std::move(onReadable);
    Fl::add_fd(fd, FL_READ, readable, this);
}

void WindowLoop::unwatch(int fd) {
    if (callbacks_.erase(fd) != 0) Fl::remove_fd(fd);
}

void WindowLoop::readable(int fd, void* self) {
    auto& loop = *static_cast<WindowLoop*>(self);
    const auto found = loop.callbacks_.find(fd);
    if (found == loop.callbacks_.end()) return;
    // The callback may unwatch its own descriptor.
    const Callback callback = found->second;
    callback();
}

WindowLoop::TimerId WindowLoop::runAfter(std::chrono::milliseconds delay, Callback due) {
    const TimerId id = nextTimer_++;
    auto timer = std::make_unique<Timer>(Timer{this, id, std::move(due)});
    Fl::add_timeout(static_cast<double>(delay.count()) / 1000.0, timerDue, timer.get());
    timers_.emplace(id, std::move(timer));
    return id;
}

void WindowLoop::cancel(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    Fl::remove_timeout(timerDue, found->second.get());
    timers_.erase(found);
}

void WindowLoop::timerDue(void* data) {
    auto* timer = static_cast<Timer*>(data);
    WindowLoop& loop = *timer->loop;
    const auto found = loop.timers_.find(timer->id);
    if (found == loop.timers_.end()) return;
    const Callback callback = std::move(found->second->callback);
    loop.timers_.erase(found);
    callback();
}

}  // namespace tovirel::fltk
