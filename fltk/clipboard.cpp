#include "fltk/clipboard.h"

#include <FL/Fl.H>

namespace tovirel::fltk {

void Clipboard::setText(std::string_view text) {
    const int length = static_cast<int>(text.size());
    Fl::copy(text.data(), length, 1);
    Fl::copy(text.data(), length, 0);
}

}  // namespace tovirel::fltk
