#pragma once

#include <windows.h>

#include <string>

#include "tuning/tuner_state.h"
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

class Win32Clipboard : public Clipboard {
public:
    explicit Win32Clipboard(HWND owner) : owner_(owner) {}
    void setText(std::string_view text) override;

private:
    HWND owner_;
};

}  // namespace tovirel::win32
