// The yardstick for tovirel's window: an FLTK window of the same size that
// draws text in the face and sizes tovirel's window draws on a first start
// (fltk/look.cpp: DejaVu Sans at 9, 10 and 14 pixels at 96 DPI), so that Xft,
// fontconfig and the font file are loaded alike. Linked the same way; closed
// by SIGTERM.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <csignal>
#include <cstdlib>

int main() {
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    // Opened as tovirel opens it (fltk/x_display.cpp). FLTK's own opening
    // first sets LC_CTYPE from the environment, and under a UTF-8 locale
    // Xlib then reads its half-megabyte UTF-8 compose table, which tovirel
    // never loads: 9 ms and 0.6 MiB that are no part of the comparison.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    fl_open_display(display);
    constexpr Fl_Font kSans = FL_FREE_FONT;
    Fl::set_font(kSans, " DejaVu Sans");
    Fl_Double_Window window(492, 136, "bare FLTK window with text");
    struct Line {
        int size;
        const char* text;
    };
    constexpr Line kLines[] = {
        {9, "7.00"},
        {10, "Band  20 m  40 m  80 m  7.04  7.08  7.12  7.16  7.20  7.24  7.28  7.32  7.36"},
        {10, "Button label  Xtal(kHz)  7200  Port ?!!!  Separator  Point  Comma  OK"},
        {14, "MHz"},
    };
    // Each box sized to its text before the window shows, as tovirel sizes
    // its labels: the fonts are open by the time either window is mapped.
    int top = 8;
    for (const Line& line : kLines) {
        fl_font(kSans, line.size);
        int width = 0, height = 0;
        fl_measure(line.text, width, height, 0);
        auto* box = new Fl_Box(8, top, width, height, line.text);
        box->labelfont(kSans);
        box->labelsize(line.size);
        top += height + 8;
    }
    window.end();
    window.show();
    return Fl::run();
}
