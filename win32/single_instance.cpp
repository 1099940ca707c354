#include "win32/single_instance.h"

#include "settings/instance_name.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

// Windows file names ignore case, so the same file must give the same name.
std::wstring nameFor(const std::string& settingsPath) {
    std::wstring path = widen(settingsPath);
    if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return widen(instanceName(narrow(path)));
}

struct HolderSearch {
    const wchar_t* mark;
    HWND found = nullptr;
};

BOOL CALLBACK matchMarked(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<HolderSearch*>(context);
    if (GetPropW(window, search->mark) == nullptr) return TRUE;
    search->found = window;
    return FALSE;
}

// The holder makes its window just after the mutex: a start that comes
// in between waits for it a little.
HWND findHolder(const wchar_t* mark) {
    constexpr int kAttempts = 100;
    HolderSearch search{mark};
    for (int attempt = 0; attempt < kAttempts && search.found == nullptr; ++attempt) {
        EnumWindows(matchMarked, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) Sleep(50);
    }
    return search.found;
}

}  // namespace

InstanceClaim::InstanceClaim(const std::string& settingsPath) : name_(nameFor(settingsPath)) {
    mutex_ = CreateMutexW(nullptr, FALSE, (L"Local\\" + name_).c_str());
    first_ = mutex_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

InstanceClaim::~InstanceClaim() {
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

void InstanceClaim::markWindow(HWND form) const { SetPropW(form, name_.c_str(), form); }

bool InstanceClaim::raiseHolder() const {
    const HWND form = findHolder(name_.c_str());
    if (form == nullptr) return false;
    if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
    // A message box the holder shows keeps the window disabled: it is what
    // the user must answer, so it comes forward instead.
    SetForegroundWindow(GetLastActivePopup(form));
    return true;
}

}  // namespace tovirel::win32
