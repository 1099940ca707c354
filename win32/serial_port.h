#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "link/serial_link.h"

namespace tovirel::win32 {

// The port's time-outs as the board's program has always set them (ms).
inline constexpr COMMTIMEOUTS kBoardTimeouts{4, 0, 2000, 0, 5000};

// The device a port box text names: letters and digits, one trailing colon
// dropped. Anything else is never handed to the system.
std::optional<std::string> deviceNameFor(std::string_view portBoxText);

class Win32SerialPort : public SerialPort {
public:
    Win32SerialPort() = default;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    PortOpening open(std::string_view portName) override;
    void close() override;
    std::string takeLineProblem() override { return {}; }

    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBreak(bool on) override;

    const DCB& state() const { return PortDcb; }
    bool readState();

private:
    PortOpening configure();

    // Released by the system at exit; the program never closes it otherwise.
    HANDLE hPort = nullptr;
    DCB PortDcb{};
    COMMTIMEOUTS PortTimeouts{};
};

}  // namespace tovirel::win32
