#pragma once

#include <windows.h>

namespace tovirel::win32 {

// The system calls the serial port makes, one for one, so the way the port
// drives them can be checked without a port.
class CommCalls {
public:
    virtual ~CommCalls() = default;
    virtual HANDLE createFile(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) = 0;
    virtual BOOL getCommState(HANDLE port, DCB* dcb) = 0;
    virtual BOOL setCommState(HANDLE port, DCB* dcb) = 0;
    virtual BOOL getCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) = 0;
    virtual BOOL setCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) = 0;
    virtual BOOL escapeCommFunction(HANDLE port, DWORD function) = 0;
    virtual BOOL setCommBreak(HANDLE port) = 0;
    virtual BOOL clearCommBreak(HANDLE port) = 0;
    virtual BOOL closeHandle(HANDLE handle) = 0;
    virtual BOOL clearCommError(HANDLE port, DWORD* errors, COMSTAT* status) = 0;
    virtual DWORD lastError() = 0;
};

class SystemCommCalls : public CommCalls {
public:
    HANDLE createFile(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile) override;
    BOOL getCommState(HANDLE port, DCB* dcb) override;
    BOOL setCommState(HANDLE port, DCB* dcb) override;
    BOOL getCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) override;
    BOOL setCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) override;
    BOOL escapeCommFunction(HANDLE port, DWORD function) override;
    BOOL setCommBreak(HANDLE port) override;
    BOOL clearCommBreak(HANDLE port) override;
    BOOL closeHandle(HANDLE handle) override;
    BOOL clearCommError(HANDLE port, DWORD* errors, COMSTAT* status) override;
    DWORD lastError() override;
};

// Shared by every port that is given no calls of its own.
CommCalls& systemCommCalls();

}  // namespace tovirel::win32
