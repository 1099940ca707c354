#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win32/comm_calls.h"
#include "win32/port_names.h"

namespace tovirel::win32::testing_support {

// Logs every comm call by its Win32 name (line functions by their code) and
// keeps what was handed over; answers from fields a test sets.
struct RecordingCommCalls : CommCalls {
    std::vector<std::string> log;

    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5150));
    bool openFails = false;
    bool getStateFails = false;
    bool setStateFails = false;
    // Every line call fails, and the look at the port, with `error`.
    bool lineCallsFail = false;
    bool portLookFails = false;
    DWORD error = 0;
    DCB portState{};
    COMMTIMEOUTS portTimeouts{1, 2, 3, 4, 5};

    // Handles given out and not yet closed, and closes of any other handle.
    int heldHandles = 0;
    int strayCloses = 0;

    std::wstring openedPath;
    DWORD access = 0;
    DWORD shareMode = ~DWORD{0};
    LPSECURITY_ATTRIBUTES security = nullptr;
    DWORD disposition = 0;
    DWORD flags = ~DWORD{0};
    HANDLE templateFile = nullptr;
    DWORD dcbLengthGiven = 0;
    std::optional<DCB> stateSet;
    std::optional<COMMTIMEOUTS> timeoutsSet;

    HANDLE createFile(LPCWSTR path, DWORD access_, DWORD shareMode_, LPSECURITY_ATTRIBUTES security_,
                      DWORD disposition_, DWORD flags_, HANDLE templateFile_) override {
        log.push_back("CreateFile");
        openedPath = path;
        access = access_;
        shareMode = shareMode_;
        security = security_;
        disposition = disposition_;
        flags = flags_;
        templateFile = templateFile_;
        if (openFails) return INVALID_HANDLE_VALUE;
        ++heldHandles;
        return handle;
    }
    BOOL getCommState(HANDLE port, DCB* dcb) override {
        record("GetCommState", port);
        dcbLengthGiven = dcb->DCBlength;
        if (getStateFails) return FALSE;
        *dcb = portState;
        return TRUE;
    }
    BOOL setCommState(HANDLE port, DCB* dcb) override {
        record("SetCommState", port);
        stateSet = *dcb;
        return setStateFails ? FALSE : TRUE;
    }
    BOOL getCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) override {
        record("GetCommTimeouts", port);
        *timeouts = portTimeouts;
        return TRUE;
    }
    BOOL setCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) override {
        record("SetCommTimeouts", port);
        timeoutsSet = *timeouts;
        return TRUE;
    }
    BOOL escapeCommFunction(HANDLE port, DWORD function) override {
        record(functionName(function), port);
        return lineCallsFail ? FALSE : TRUE;
    }
    BOOL setCommBreak(HANDLE port) override {
        record("SetCommBreak", port);
        return lineCallsFail ? FALSE : TRUE;
    }
    BOOL clearCommBreak(HANDLE port) override {
        record("ClearCommBreak", port);
        return lineCallsFail ? FALSE : TRUE;
    }
    BOOL clearCommError(HANDLE port, DWORD* errors, COMSTAT* status) override {
        record("ClearCommError", port);
        *errors = 0;
        *status = COMSTAT{};
        return portLookFails ? FALSE : TRUE;
    }
    BOOL closeHandle(HANDLE closed) override {
        record("CloseHandle", closed);
        if (closed != handle || heldHandles == 0) {
            ++strayCloses;
            return FALSE;
        }
        --heldHandles;
        return TRUE;
    }
    DWORD lastError() override {
        log.push_back("GetLastError");
        return error;
    }

private:
    // Calls that miss the opened handle stand out in the log.
    void record(std::string call, HANDLE port) {
        if (port != handle) call += " on another handle";
        log.push_back(std::move(call));
    }

    static std::string functionName(DWORD function) {
        switch (function) {
            case SETRTS: return "SETRTS";
            case CLRRTS: return "CLRRTS";
            case SETDTR: return "SETDTR";
            case CLRDTR: return "CLRDTR";
            default: return "EscapeCommFunction " + std::to_string(function);
        }
    }
};

struct FixedSerialPorts : ListedSerialPorts {
    std::vector<std::string> listed;
    std::vector<std::string> names() const override { return listed; }
};

}  // namespace tovirel::win32::testing_support
