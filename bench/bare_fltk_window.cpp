// The yardstick for tovirel's start: an empty FLTK window of the same size,
// linked the same way, closed by SIGTERM.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <csignal>
#include <cstdlib>

int main() {
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    Fl_Double_Window window(492, 136, "bare FLTK window");
    window.end();
    window.show();
    return Fl::run();
}
