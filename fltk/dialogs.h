#pragma once

#include <string>

#include "linux/screen_scale.h"
#include "ui/controls.h"

namespace tovirel::posix {

// Modal boxes over every window of the program, with text in the
// window's own font and scale.
class FltkDialogs : public ui::Dialogs {
public:
    FltkDialogs(std::string title, ScreenScale scale) : title_(std::move(title)), scale_(scale) {}

    void showMessage(std::string_view text) override;
    void showError(std::string_view text) override;

private:
    void showBox(std::string_view text, bool stopIcon);

    std::string title_;
    ScreenScale scale_;
};

}  // namespace tovirel::posix
