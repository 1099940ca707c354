#pragma once

#include <optional>
#include <string_view>

namespace tovirel::fltk {

inline constexpr int kLayoutDpi = 96;

// The value of Xft.dpi in an X resource database's text, when it is a
// sensible one.
std::optional<int> xftDpi(std::string_view resources);

// The pixels per inch the desktop asks for: Xft.dpi, else GDK_SCALE times
// 96 (either may be absent), else 96.
int desktopDpi(std::string_view resources, const char* gdkScale);

// Layout pixels (96 DPI) to screen pixels.
class ScreenScale {
public:
    explicit ScreenScale(int dpi) : dpi_(dpi) {}
    int dpi() const { return dpi_; }
    int operator()(int layoutPixels) const;

private:
    int dpi_;
};

}  // namespace tovirel::fltk
