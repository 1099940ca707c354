#include "win32/clipboard.h"

#include <cstring>
#include <stdexcept>

#include "i18n/i18n.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {

void Win32Clipboard::setText(std::string_view text) {
    if (!OpenClipboard(owner_)) throw std::runtime_error(i18n::text(i18n::Msg::ClipboardNotOpened));
    const std::wstring wide = widen(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* locked = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (locked == nullptr) {
        if (memory != nullptr) GlobalFree(memory);
        CloseClipboard();
        throw std::runtime_error(i18n::text(i18n::Msg::ClipboardNotOpened));
    }
    std::memcpy(locked, wide.c_str(), bytes);
    GlobalUnlock(memory);
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
}

}  // namespace tovirel::win32
