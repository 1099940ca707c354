#include "win32/dialogs.h"

#include "win32/wide_text.h"

namespace tovirel::win32 {

// The system lays the box out for its text; the program gives only the
// text. Under Wine at 96 DPI a final "!" ("…или занят!") goes missing:
// that is Wine's own layout, in the face it puts in for the message font.
void Win32Dialogs::showBox(std::string_view text, UINT icon) const {
    MessageBoxW(owner_, widen(text).c_str(), widen(title_).c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

void Win32Dialogs::showMessage(std::string_view text) { showBox(text, 0); }

void Win32Dialogs::showError(std::string_view text) { showBox(text, MB_ICONSTOP); }

}  // namespace tovirel::win32
