#pragma once

#include <string>

#include "ui/controls.h"

namespace tovirel::win32 {

// Message boxes with no owner, so they stand centred on the screen, and
// task-modal, so the window waits for them.
class Win32Dialogs : public ui::Dialogs {
public:
    explicit Win32Dialogs(std::string title) : title_(std::move(title)) {}
    void showMessage(std::string_view text) override;
    void showError(std::string_view text) override;

private:
    std::string title_;
};

}  // namespace tovirel::win32
