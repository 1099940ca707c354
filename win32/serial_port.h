#pragma once

#include <windows.h>

#include "link/serial_link.h"

namespace tovirel::win32 {

class Win32SerialPort : public SerialPort {
public:
    Win32SerialPort() = default;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    bool open(const std::string& deviceName) override;
    void close() override;
    bool readState() override;
    bool writeState(const LineSettings& settings) override;
    bool readTimeouts() override;
    bool writeTimeouts(const tovirel::PortTimeouts& timeouts) override;
    std::uint32_t lastError() const override { return lastError_; }

    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBreak(bool on) override;

    const DCB& state() const { return PortDcb; }

private:
    // Released by the system at exit; the program never closes it otherwise.
    HANDLE hPort = nullptr;
    DCB PortDcb{};
    COMMTIMEOUTS PortTimeouts{};
    DWORD lastError_ = 0;
};

}  // namespace tovirel::win32
