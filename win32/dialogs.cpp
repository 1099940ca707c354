#include "win32/dialogs.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

void showBox(const std::string& title, std::string_view text, UINT icon) {
    MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

}  // namespace

void Win32Dialogs::showMessage(std::string_view text) { showBox(title_, text, 0); }

void Win32Dialogs::showError(std::string_view text) { showBox(title_, text, MB_ICONSTOP); }

}  // namespace tovirel::win32
