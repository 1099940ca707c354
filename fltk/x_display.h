#pragma once

#include <string>

namespace tovirel::fltk {

// Opens the X display FLTK draws on; false when there is none. Kept apart
// because X11's headers define names such as None and Button1.
bool openXDisplay();

// The display's resource database as text (Xft.dpi lives there); empty
// when the desktop set none.
std::string xResources();

}  // namespace tovirel::fltk
