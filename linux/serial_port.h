#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/serial_link.h"
#include "linux/event_loop.h"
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

// With an event loop, the open port's descriptor is watched: a terminal
// whose device went away reads as hung up at once, with nobody writing.
class PosixSerialPort : public SerialPort {
public:
    explicit PosixSerialPort(EventLoop* loop = nullptr);
    explicit PosixSerialPort(TtyCalls& calls, EventLoop* loop = nullptr);
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    PortOpening open(std::string_view portName) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    // The device path of the open port, or "".
    std::string openPath() const { return isOpen() ? devicePath_ : std::string(); }
    LineProblem takeLineProblem() override;
    bool stillThere() override;
    bool tellWhenGone(std::function<void()> gone) override;

    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBreak(bool on) override;

private:
    bool isSerialTerminal(dev_t device);
    bool isTerminal(int fd, dev_t device);
    PortOpening lockAndConfigure();
    PortOpening configure();
    void setModemLine(int line, bool on);
    // A failed line call: the device gone, an adapter that cannot hold a
    // break, or any other refusal.
    void lineCallFailed(int error, std::string_view call, bool breakCall);
    void watchDescriptor();
    void lookAtDevice();

    std::unique_ptr<TtyCalls> ownCalls_;
    TtyCalls& calls_;
    EventLoop* loop_;
    std::function<void()> gone_;
    int fd_ = -1;
    std::string devicePath_;
    bool breakRefused_ = false;
    std::string callFailure_;
    bool deviceGone_ = false;
};

}  // namespace tovirel::posix
