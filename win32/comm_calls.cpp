#include "win32/comm_calls.h"

namespace tovirel::win32 {

HANDLE SystemCommCalls::createFile(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE templateFile) {
    return CreateFileW(path, access, shareMode, security, disposition, flags, templateFile);
}

BOOL SystemCommCalls::getCommState(HANDLE port, DCB* dcb) { return GetCommState(port, dcb); }

BOOL SystemCommCalls::setCommState(HANDLE port, DCB* dcb) { return SetCommState(port, dcb); }

BOOL SystemCommCalls::getCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) { return GetCommTimeouts(port, timeouts); }

BOOL SystemCommCalls::setCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) { return SetCommTimeouts(port, timeouts); }

BOOL SystemCommCalls::escapeCommFunction(HANDLE port, DWORD function) { return EscapeCommFunction(port, function); }

BOOL SystemCommCalls::setCommBreak(HANDLE port) { return SetCommBreak(port); }

BOOL SystemCommCalls::clearCommBreak(HANDLE port) { return ClearCommBreak(port); }

BOOL SystemCommCalls::closeHandle(HANDLE handle) { return CloseHandle(handle); }

BOOL SystemCommCalls::clearCommError(HANDLE port, DWORD* errors, COMSTAT* status) {
    return ClearCommError(port, errors, status);
}

DWORD SystemCommCalls::lastError() { return GetLastError(); }

CommCalls& systemCommCalls() {
    static SystemCommCalls calls;
    return calls;
}

}  // namespace tovirel::win32
