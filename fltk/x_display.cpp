#include "fltk/x_display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <unistd.h>

#include <utility>

namespace tovirel::fltk {
namespace {

std::function<void()>& displayLost() {
    static std::function<void()> lost;
    return lost;
}

// Xlib ends the program if this returns; nothing may touch the display now.
int connectionBroken(Display*) {
    if (const std::function<void()> lost = std::exchange(displayLost(), nullptr)) lost();
    ::_exit(1);
}

}  // namespace

bool openXDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    fl_open_display(display);
    return true;
}

// Set after FLTK's own handler, which would end the program at once.
void whenDisplayLost(std::function<void()> lost) {
    displayLost() = std::move(lost);
    XSetIOErrorHandler(connectionBroken);
}

std::string xResources() {
    const char* resources = fl_display == nullptr ? nullptr : XResourceManagerString(fl_display);
    return resources == nullptr ? std::string() : std::string(resources);
}

// Source 2 is a pager's request, which window managers grant where they
// would refuse an application's focus stealing: the user asked for it.
void bringToFront(Fl_Window& window) {
    window.show();
    if (!window.shown()) return;
    const Window id = fl_xid(&window);
    XRaiseWindow(fl_display, id);
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = id;
    activate.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 2;
    activate.xclient.data.l[1] = CurrentTime;
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    XFlush(fl_display);
}

}  // namespace tovirel::fltk
