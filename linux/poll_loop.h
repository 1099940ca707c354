#pragma once

#include <functional>
#include <map>

namespace tovirel::posix {

// Where sockets and signals wait for input: a window front-end hands them
// to its event loop, a headless one to PollLoop. Callbacks run on that
// loop's thread, between its other events.
class FdWatcher {
public:
    virtual ~FdWatcher() = default;
    virtual void watch(int fd, std::function<void()> onReadable) = 0;
    virtual void unwatch(int fd) = 0;
};

// The headless event loop: poll over the watched descriptors.
class PollLoop : public FdWatcher {
public:
    void watch(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;
    // Waits up to timeoutMs (-1: for ever) for input and runs the callbacks
    // of the ready descriptors; false when poll failed.
    bool runOnce(int timeoutMs);

private:
    std::map<int, std::function<void()>> callbacks_;
};

}  // namespace tovirel::posix
