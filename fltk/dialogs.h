#pragma once

#include <string>

#include "fltk/screen_scale.h"
#include "ui/controls.h"

namespace tovirel::fltk {

// Modal boxes over every window of the program, with text in the
// window's own font and scale.
class Dialogs : public ui::Dialogs {
public:
    Dialogs(std::string title, ScreenScale scale) : title_(std::move(title)), scale_(scale) {}

    void showMessage(std::string_view text) override;
    void showError(std::string_view text) override;

private:
    void showBox(std::string_view text, bool stopIcon);

    std::string title_;
    ScreenScale scale_;
};

}  // namespace tovirel::fltk
