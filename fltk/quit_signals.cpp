#include "fltk/quit_signals.h"

#include <FL/Fl.H>

namespace tovirel::fltk {

QuitOnSignals::QuitOnSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    if (signals_.fd() >= 0) Fl::add_fd(signals_.fd(), FL_READ, readable, this);
}

QuitOnSignals::~QuitOnSignals() {
    if (signals_.fd() >= 0) Fl::remove_fd(signals_.fd());
}

void QuitOnSignals::readable(int, void* self) {
    auto& quitOnSignals = *static_cast<QuitOnSignals*>(self);
    quitOnSignals.signals_.take();
    quitOnSignals.quit_();
}

}  // namespace tovirel::fltk
