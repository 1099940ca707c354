#include "fltk/fd_watcher.h"

#include <FL/Fl.H>

namespace tovirel::fltk {
namespace {

// How often held descriptors look whether the message box has closed.
constexpr double kResumeCheckSeconds = 0.05;

}  // namespace

DescriptorWatcher::~DescriptorWatcher() {
    Fl::remove_timeout(resumeLater, this);
    for (const auto& [fd, callback] : callbacks_) {
        if (!held_.contains(fd)) Fl::remove_fd(fd);
    }
}

void DescriptorWatcher::watch(int fd, std::function<void()> onReadable) {
    callbacks_[fd] = std::move(onReadable);
    held_.erase(fd);
    Fl::add_fd(fd, FL_READ, readable, this);
}

void DescriptorWatcher::unwatch(int fd) {
    if (!held_.erase(fd)) Fl::remove_fd(fd);
    callbacks_.erase(fd);
}

// A message box runs its own loop, which would otherwise hand it commands
// in the middle of the handler that opened it.
bool DescriptorWatcher::windowBusy() { return Fl::modal() != nullptr; }

void DescriptorWatcher::readable(int fd, void* self) { static_cast<DescriptorWatcher*>(self)->run(fd); }

void DescriptorWatcher::run(int fd) {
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
void DescriptorWatcher::hold(int fd) {
    Fl::remove_fd(fd);
    held_.insert(fd);
    if (!Fl::has_timeout(resumeLater, this)) Fl::add_timeout(kResumeCheckSeconds, resumeLater, this);
}

void DescriptorWatcher::resumeLater(void* self) { static_cast<DescriptorWatcher*>(self)->resume(); }

void DescriptorWatcher::resume() {
    if (running_ || windowBusy()) {
        Fl::add_timeout(kResumeCheckSeconds, resumeLater, this);
        return;
    }
    for (int fd : held_) Fl::add_fd(fd, FL_READ, readable, this);
    held_.clear();
}

}  // namespace tovirel::fltk
