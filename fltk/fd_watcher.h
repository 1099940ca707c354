#pragma once

#include <functional>
#include <map>
#include <set>

#include "linux/poll_loop.h"

namespace tovirel::fltk {

// The window's event loop as the listener's watcher. A command runs only
// between window events: while a handler runs or a message box is open,
// ready descriptors wait, and their input is read once the box is gone.
class DescriptorWatcher : public posix::FdWatcher {
public:
    DescriptorWatcher() = default;
    ~DescriptorWatcher() override;
    DescriptorWatcher(const DescriptorWatcher&) = delete;
    DescriptorWatcher& operator=(const DescriptorWatcher&) = delete;

    void watch(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

private:
    static void readable(int fd, void* self);
    static void resumeLater(void* self);
    void run(int fd);
    void hold(int fd);
    void resume();
    static bool windowBusy();

    std::map<int, std::function<void()>> callbacks_;
    std::set<int> held_;
    bool running_ = false;
};

}  // namespace tovirel::fltk
