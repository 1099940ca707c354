#include "fltk/x_display.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace tovirel::fltk {

bool openXDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    fl_open_display(display);
    return true;
}

std::string xResources() {
    const char* resources = fl_display == nullptr ? nullptr : XResourceManagerString(fl_display);
    return resources == nullptr ? std::string() : std::string(resources);
}

}  // namespace tovirel::fltk
