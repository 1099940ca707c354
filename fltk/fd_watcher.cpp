#include "linux/fltk_fd_watcher.h"

#include <FL/Fl.H>

namespace tovirel::posix {
namespace {

// How often held descriptors look whether the message box has closed.
constexpr double kResumeCheckSeconds = 0.05;

}  // namespace

FltkFdWatcher::~FltkFdWatcher() {
    Fl::remove_timeout(resumeLater, this);
    for (const auto& [fd, callback] : callbacks_) {
        if (!held_.contains(fd)) Fl::remove_fd(fd);
    }
}

void FltkFdWatcher::watch(int fd, std::function<void()> onReadable) {
    callbacks_[fd] = std::move(onReadable);
    held_.erase(fd);
    Fl::add_fd(fd, FL_READ, readable, this);
}

void FltkFdWatcher::unwatch(int fd) {
    if (!held_.erase(fd)) Fl::remove_fd(fd);
    callbacks_.erase(fd);
}

// A message box runs its own loop, which would otherwise hand it commands
// in the middle of the handler that opened it.
bool FltkFdWatcher::windowBusy() { return Fl::modal() != nullptr; }

void FltkFdWatcher::readable(int fd, void* self) { static_cast<FltkFdWatcher*>(self)->run(fd); }

void FltkFdWatcher::run(int fd) {
    if (running_ || windowBusy()) {
        hold(fd);
        return;
    }
    const auto found = callbacks_.find(fd);
    if (found == callbacks_.end()) return;
    // The callback may unwatch its own descriptor.
    const std::function<void()> callback = found->second;
    running_ = true;
    callback();
    running_ = false;
}

// Descriptors stay ready until read: watching them now would spin.
void FltkFdWatcher::hold(int fd) {
    Fl::remove_fd(fd);
    held_.insert(fd);
    if (!Fl::has_timeout(resumeLater, this)) Fl::add_timeout(kResumeCheckSeconds, resumeLater, this);
}

void FltkFdWatcher::resumeLater(void* self) { static_cast<FltkFdWatcher*>(self)->resume(); }

void FltkFdWatcher::resume() {
    if (running_ || windowBusy()) {
        Fl::add_timeout(kResumeCheckSeconds, resumeLater, this);
        return;
    }
    for (int fd : held_) Fl::add_fd(fd, FL_READ, readable, this);
    held_.clear();
}

}  // namespace tovirel::posix
