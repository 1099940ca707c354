#pragma once

#include <functional>
#include <string>

class Fl_Window;

namespace tovirel::fltk {

// Opens the X display FLTK draws on; false when there is none. Kept apart
// because X11's headers define names such as None and Button1.
bool openXDisplay();

// Runs `lost` when the connection to the X display breaks (the session
// ended, the server died, an ssh tunnel dropped); the program then ends
// with status 1, as Xlib would have it end.
void whenDisplayLost(std::function<void()> lost);

// The display's resource database as text (Xft.dpi lives there); empty
// when the desktop set none.
std::string xResources();

// Brings a window to the front: back from an icon, above the others, and
// asked of the window manager as the active one.
void bringToFront(Fl_Window& window);

}  // namespace tovirel::fltk
