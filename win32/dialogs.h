#pragma once

#include <windows.h>

#include <string>

#include "ui/controls.h"

namespace tovirel::win32 {

// Task-modal message boxes, so the window waits for them.
class Win32Dialogs : public ui::Dialogs {
public:
    explicit Win32Dialogs(std::string title) : title_(std::move(title)) {}
    void showMessage(std::string_view text) override;
    void showError(std::string_view text) override;

    // While an ownership lives, the boxes belong to the window, so that a
    // second start finds the box the window waits for and brings it
    // forward. A box shown before the window is made, or once it has gone,
    // has no owner.
    class Ownership {
    public:
        Ownership(Win32Dialogs& dialogs, HWND owner) : dialogs_(dialogs) { dialogs_.owner_ = owner; }
        ~Ownership() { dialogs_.owner_ = nullptr; }
        Ownership(const Ownership&) = delete;
        Ownership& operator=(const Ownership&) = delete;

    private:
        Win32Dialogs& dialogs_;
    };

private:
    void showBox(std::string_view text, UINT icon) const;

    std::string title_;
    HWND owner_ = nullptr;
};

}  // namespace tovirel::win32
