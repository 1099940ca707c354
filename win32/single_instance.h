#pragma once

#include <windows.h>

#include <string>

namespace tovirel::win32 {

// One window program per settings file: the first start holds a named
// mutex made from the file's full path, any case; a later start finds the
// first's window by the same name and brings it to the front.
class InstanceClaim {
public:
    explicit InstanceClaim(const std::string& settingsPath);
    ~InstanceClaim();
    InstanceClaim(const InstanceClaim&) = delete;
    InstanceClaim& operator=(const InstanceClaim&) = delete;

    // False when another program holds the settings file.
    bool first() const { return first_; }
    // Marks the window, so that later starts find it.
    void markWindow(HWND form) const;
    // Brings the holder's window, or the message box it shows, to the
    // front, restored if minimized; false when no window was found.
    bool raiseHolder() const;

private:
    std::wstring name_;
    HANDLE mutex_ = nullptr;
    bool first_ = true;
};

}  // namespace tovirel::win32
