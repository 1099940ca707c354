#pragma once

#include <windows.h>

#include "ui/clipboard.h"

namespace tovirel::win32 {

// Text goes on the clipboard as Unicode; Windows offers it to older
// programs as plain text too.
class Win32Clipboard : public ui::Clipboard {
public:
    explicit Win32Clipboard(HWND owner) : owner_(owner) {}
    void setText(std::string_view text) override;

private:
    HWND owner_;
};

}  // namespace tovirel::win32
