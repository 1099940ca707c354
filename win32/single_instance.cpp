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

// The holder makes its window just after the mutex: a start that comes in
// between finds none yet, and claimSettings asks again a moment later.
HWND findHolder(const std::wstring& mark) {
    HolderSearch search{mark.c_str()};
    EnumWindows(matchMarked, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

SettingsOwner windowOwner(HWND form) {
    DWORD processId = 0;
    GetWindowThreadProcessId(form, &processId);
    return {OwnerKind::Window, processId, {}};
}

}  // namespace

MutexInstanceLock::MutexInstanceLock(const std::string& settingsPath) : name_(nameFor(settingsPath)) {}

MutexInstanceLock::~MutexInstanceLock() {
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

InstanceLock::Claim MutexInstanceLock::claim() {
    if (mutex_ != nullptr) return Claim::Ours;
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name_).c_str());
    const DWORD error = GetLastError();
    // Another user's mutex in this session refuses us.
    if (mutex == nullptr) return error == ERROR_ACCESS_DENIED ? Claim::HeldByStranger : Claim::Ours;
    if (error != ERROR_ALREADY_EXISTS) {
        mutex_ = mutex;
        return Claim::Ours;
    }
    // Our handle would keep the holder's mutex alive after it ends.
    CloseHandle(mutex);
    return Claim::Held;
}

std::optional<SettingsOwner> MutexInstanceLock::owner() {
    const HWND form = findHolder(name_);
    if (form == nullptr) return std::nullopt;
    return windowOwner(form);
}

std::optional<SettingsOwner> MutexInstanceLock::raiseOwner() {
    const HWND form = findHolder(name_);
    if (form == nullptr) return std::nullopt;
    if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
    // A message box the holder shows keeps the window disabled: it is what
    // the user must answer, so it comes forward instead.
    SetForegroundWindow(GetLastActivePopup(form));
    return windowOwner(form);
}

void MutexInstanceLock::markWindow(HWND form) const { SetPropW(form, name_.c_str(), form); }

}  // namespace tovirel::win32
