#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/serial_link.h"
#include "linux/tty_calls.h"

namespace tovirel::posix {

// The device a port box text names: an absolute path as typed, or a bare
// name such as ttyUSB0 under /dev. Anything else is never handed to the
// system.
std::optional<std::string> devicePathFor(std::string_view portBoxText);

std::string permissionMessage(std::string_view devicePath);
// For a path that exists but is no serial port: a file, a folder, a FIFO,
// a device that is no terminal, or a console.
std::string notSerialPortMessage(std::string_view devicePath);
std::string breakRefusedMessage(std::string_view devicePath);

class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort();
    explicit PosixSerialPort(TtyCalls& calls);
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    PortOpening open(std::string_view portName) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    // The device path of the open port, or "".
    std::string openPath() const { return isOpen() ? devicePath_ : std::string(); }
    LineProblem takeLineProblem() override;

    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBreak(bool on) override;

private:
    bool isSerialTerminal(dev_t device);
    bool isTerminal(int fd, dev_t device);
    PortOpening lockAndConfigure();
    PortOpening configure();
    void setModemLine(int line, bool on);
    // A failed line call: the device gone, or (for the break) an adapter
    // that cannot hold one.
    void lineCallFailed(int error, bool breakCall);

    std::unique_ptr<TtyCalls> ownCalls_;
    TtyCalls& calls_;
    int fd_ = -1;
    std::string devicePath_;
    bool breakRefused_ = false;
    bool breakRefusalTold_ = false;
    bool deviceGone_ = false;
};

}  // namespace tovirel::posix
