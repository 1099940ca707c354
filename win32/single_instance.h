#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "settings/instance_lock.h"

namespace tovirel::win32 {

// The settings file's lock: a named mutex made from the file's full path,
// any case, in the session's namespace. The holder marks its window with a
// property of the same name; a later start finds it there, says it is the
// window of that window's process, and brings it forward. Windows has only
// the window to hold the file, and it does not say its port.
class MutexInstanceLock : public InstanceLock {
public:
    explicit MutexInstanceLock(const std::string& settingsPath);
    ~MutexInstanceLock() override;
    MutexInstanceLock(const MutexInstanceLock&) = delete;
    MutexInstanceLock& operator=(const MutexInstanceLock&) = delete;

    Claim claim() override;
    std::optional<SettingsOwner> owner() override;
    // Restored if minimized; the message box it shows comes forward instead.
    std::optional<SettingsOwner> raiseOwner() override;
    // Marks the holder's window, so that later starts find it.
    void markWindow(HWND form) const;

private:
    std::wstring name_;
    HANDLE mutex_ = nullptr;
};

}  // namespace tovirel::win32
