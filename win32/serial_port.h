#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "link/serial_link.h"
#include "win32/comm_calls.h"
#include "win32/port_names.h"

namespace tovirel::win32 {

// The port's time-outs as the board's program has always set them (ms).
inline constexpr COMMTIMEOUTS kBoardTimeouts{4, 0, 2000, 0, 5000};

class Win32SerialPort : public SerialPort {
public:
    explicit Win32SerialPort(CommCalls& calls = systemCommCalls(),
                             const ListedSerialPorts& listed = registrySerialPorts())
        : calls_(calls), listed_(listed) {}
    ~Win32SerialPort() override { close(); }
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    PortOpening open(std::string_view portName) override;
    void close() override;
    bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }
    LineProblem takeLineProblem() override;
    // Once a second: Windows tells a removed device only to a call.
    bool stillThere() override;
    bool tellWhenGone(std::function<void()>) override { return false; }

    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBreak(bool on) override;

    const DCB& state() const { return dcb_; }
    bool readState();

private:
    PortOpening configure();
    PortOpening stateCallFailed(std::string_view call);
    void writeDtr();
    // Notes what a failed line call met: the device gone, or another
    // refusal.
    void check(BOOL succeeded, std::string_view call);

    CommCalls& calls_;
    const ListedSerialPorts& listed_;
    // None while INVALID_HANDLE_VALUE, as CreateFile gives when it opens nothing.
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DCB dcb_{};
    COMMTIMEOUTS timeouts_{};
    // Windows cannot read back the line we drive, so we remember it.
    bool dtrOn_ = false;
    bool deviceGone_ = false;
    std::string callFailure_;
};

}  // namespace tovirel::win32
