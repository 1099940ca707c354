#include "fltk/toolkit_options.h"

#include <FL/Fl.H>

namespace tovirel::fltk {
namespace {

// Fl keeps "options read" in a private flag with no setter. An explicit
// instantiation may name a private member; this one hands out its address.
unsigned char* optionsReadFlag();

template <unsigned char* Flag>
struct OptionsReadFlag {
    friend unsigned char* optionsReadFlag() { return Flag; }
};
template struct OptionsReadFlag<&Fl::options_read_>;

}  // namespace

void useDefaultToolkitOptions() {
    *optionsReadFlag() = 1;
    // FLTK 1.3's own defaults, as it would read them from no file.
    Fl::option(Fl::OPTION_ARROW_FOCUS, false);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);
    Fl::option(Fl::OPTION_DND_TEXT, true);
    Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);
    Fl::option(Fl::OPTION_FNFC_USES_GTK, true);
}

}  // namespace tovirel::fltk
