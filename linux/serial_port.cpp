#include "linux/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "i18n/i18n.h"

namespace tovirel::posix {
namespace {

PortOpening missingOrBusy() { return {PortOpening::Result::NotOpened, {}}; }

// Device numbers that are terminals but never a board's port: the
// controlling terminal, the console and the pty multiplexer (major 5) and
// the virtual consoles (major 4 below 64). Typing /dev/ttyS0 passes through
// /dev/tty, and making the user's own terminal raw would wreck it.
bool isConsole(dev_t device) {
    return major(device) == 5 || (major(device) == 4 && minor(device) < 64);
}

// Pseudo-terminal slaves have no entry under /sys/dev/char.
bool isPtySlave(dev_t device) { return major(device) >= 136 && major(device) <= 143; }

speed_t speedCode(std::uint32_t baudRate) {
    switch (baudRate) {
        case 9600: return B9600;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B19200;
    }
}

tcflag_t byteSizeFlag(std::uint8_t byteSize) {
    switch (byteSize) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

tcflag_t parityFlags(Parity parity) {
    switch (parity) {
        case Parity::Odd: return PARENB | PARODD;
        case Parity::Even: return PARENB;
        case Parity::Mark: return PARENB | CMSPAR | PARODD;
        case Parity::Space: return PARENB | CMSPAR;
        case Parity::None: break;
    }
    return 0;
}

// Raw, no flow control (it would move RTS on its own), and HUPCL off so a
// close leaves the lines where the last word put them.
void setUpForTheBoard(termios& settings, const LineSettings& line) {
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    settings.c_cflag |= byteSizeFlag(line.byteSize) | parityFlags(line.parity) | CLOCAL | CREAD;
    if (line.stopBits != StopBits::One) settings.c_cflag |= CSTOPB;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetspeed(&settings, speedCode(line.baudRate));
}

PortOpening setupCallFailed(std::string_view call, int error) {
    return {PortOpening::Result::NotConfigured,
            i18n::text(i18n::Msg::PortSetupCallFailed, call, error, std::strerror(error))};
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<std::string> devicePathFor(std::string_view portBoxText) {
    if (portBoxText.empty() || portBoxText.find('\0') != std::string_view::npos) return std::nullopt;
    if (portBoxText.front() == '/') return std::string(portBoxText);
    if (portBoxText.find('/') != std::string_view::npos || portBoxText == "." || portBoxText == "..") {
        return std::nullopt;
    }
    return "/dev/" + std::string(portBoxText);
}

std::string permissionMessage(std::string_view devicePath) { return i18n::text(i18n::Msg::PortNoAccess, devicePath); }

std::string notSerialPortMessage(std::string_view devicePath) {
    return i18n::text(i18n::Msg::NotSerialPort, devicePath);
}

std::string breakRefusedMessage(std::string_view devicePath) { return i18n::text(i18n::Msg::BreakNotHeld, devicePath); }

namespace {

PortOpening openRefused(int error, const std::string& path) {
    if (error == EACCES || error == EPERM) return {PortOpening::Result::NotOpened, permissionMessage(path)};
    return missingOrBusy();
}

}  // namespace

PosixSerialPort::PosixSerialPort(EventLoop* loop)
    : ownCalls_(std::make_unique<SystemTtyCalls>()), calls_(*ownCalls_), loop_(loop) {}

PosixSerialPort::PosixSerialPort(TtyCalls& calls, EventLoop* loop) : calls_(calls), loop_(loop) {}

PosixSerialPort::~PosixSerialPort() { close(); }

// Only a character device that is a terminal is ever opened, checked on the
// name first (opening a FIFO or some devices has effects of its own) and
// again on the descriptor, in case the name changed in between.
PortOpening PosixSerialPort::open(std::string_view portName) {
    close();
    const auto path = devicePathFor(portName);
    if (!path) return missingOrBusy();
    struct stat named {};
    if (calls_.stat(*path, named) != 0) return missingOrBusy();
    // Something is there, so "missing or busy" would send the user looking
    // in the wrong place.
    if (!S_ISCHR(named.st_mode) || !isSerialTerminal(named.st_rdev)) {
        return {PortOpening::Result::NotOpened, notSerialPortMessage(*path)};
    }
    const int fd = calls_.open(*path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return openRefused(calls_.error(), *path);
    if (!isTerminal(fd, named.st_rdev)) {
        calls_.close(fd);
        return missingOrBusy();
    }
    fd_ = fd;
    devicePath_ = *path;
    breakRefused_ = false;
    callFailure_.clear();
    deviceGone_ = false;
    // The kernel raised both lines on open; the board must see them idle.
    setDtr(false);
    setRts(false);
    const PortOpening opening = lockAndConfigure();
    if (opening.result == PortOpening::Result::Ready) watchDescriptor();
    return opening;
}

void PosixSerialPort::watchDescriptor() {
    if (loop_ != nullptr) loop_->watch(fd_, [this] { lookAtDevice(); });
}

// The board sends nothing, so the descriptor wakes the loop only for a
// hang-up or for noise on the receive line, which is read and dropped.
void PosixSerialPort::lookAtDevice() {
    if (stillThere() || deviceGone_) return;
    deviceGone_ = true;
    if (gone_) gone_();
}

bool PosixSerialPort::tellWhenGone(std::function<void()> gone) {
    gone_ = std::move(gone);
    return loop_ != nullptr;
}

bool PosixSerialPort::stillThere() {
    if (fd_ < 0) return true;
    short revents = 0;
    if (calls_.pollNow(fd_, revents) < 0) return true;
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    constexpr int kReadsAtOnce = 4;
    char dropped[256];
    for (int read = 0; read < kReadsAtOnce && (revents & POLLIN) != 0; ++read) {
        if (calls_.read(fd_, dropped, sizeof dropped) > 0) continue;
        const int error = calls_.error();
        return error != EIO && error != ENXIO && error != ENODEV;
    }
    return true;
}

bool PosixSerialPort::isTerminal(int fd, dev_t device) {
    struct stat opened {};
    return calls_.fstat(fd, opened) == 0 && S_ISCHR(opened.st_mode) && opened.st_rdev == device && calls_.isatty(fd);
}

// Exclusivity belongs to the whole terminal, so it is claimed only once the
// lock shows nobody else holds the port.
PortOpening PosixSerialPort::lockAndConfigure() {
    if (calls_.flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        calls_.close(fd_);
        fd_ = -1;
        return missingOrBusy();
    }
    calls_.ioctl(fd_, TIOCEXCL);
    return configure();
}

bool PosixSerialPort::isSerialTerminal(dev_t device) {
    if (isConsole(device)) return false;
    if (isPtySlave(device)) return true;
    const std::string entry =
        "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + "/subsystem";
    return endsWith(calls_.readLink(entry), "/class/tty");
}

PortOpening PosixSerialPort::configure() {
    termios settings{};
    if (calls_.tcgetattr(fd_, settings) != 0) return setupCallFailed("tcgetattr", calls_.error());
    setUpForTheBoard(settings, kBoardLineSettings);
    if (calls_.tcsetattr(fd_, settings) != 0) return setupCallFailed("tcsetattr", calls_.error());
    return {};
}

// Closing the descriptor releases the lock with it; exclusivity would
// outlive us while any other program still has the terminal open.
void PosixSerialPort::close() {
    deviceGone_ = false;
    if (fd_ < 0) return;
    if (loop_ != nullptr) loop_->unwatch(fd_);
    calls_.ioctl(fd_, TIOCNXCL);
    calls_.close(fd_);
    fd_ = -1;
}

LineProblem PosixSerialPort::takeLineProblem() {
    if (deviceGone_) return {LineProblem::Kind::DeviceGone, {}};
    if (!callFailure_.empty()) {
        breakRefused_ = false;
        return {LineProblem::Kind::CallFailed, std::exchange(callFailure_, {})};
    }
    if (!std::exchange(breakRefused_, false)) return {};
    return {LineProblem::Kind::BreakRefused, breakRefusedMessage(devicePath_)};
}

void PosixSerialPort::setRts(bool on) { setModemLine(TIOCM_RTS, on); }

void PosixSerialPort::setDtr(bool on) { setModemLine(TIOCM_DTR, on); }

void PosixSerialPort::setModemLine(int line, bool on) {
    if (fd_ < 0) return;
    if (calls_.ioctlBits(fd_, on ? TIOCMBIS : TIOCMBIC, line) != 0) {
        lineCallFailed(calls_.error(), on ? "TIOCMBIS" : "TIOCMBIC", false);
    }
}

void PosixSerialPort::setBreak(bool on) {
    if (fd_ < 0) return;
    if (calls_.ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) != 0) lineCallFailed(calls_.error(), on ? "TIOCSBRK" : "TIOCCBRK", true);
}

// An unplugged adapter, or a terminal whose other end hung up, fails every
// call with one of these. Some USB adapters cannot hold a break. Anything
// else (a pseudo-terminal has no modem lines at all) is no unplug, but the
// word did not go out whole. The word goes on regardless.
void PosixSerialPort::lineCallFailed(int error, std::string_view call, bool breakCall) {
    if (error == EIO || error == ENXIO || error == ENODEV) {
        deviceGone_ = true;
        return;
    }
    if (breakCall) {
        breakRefused_ = true;
        return;
    }
    if (callFailure_.empty()) callFailure_ = setupCallFailed(call, error).message;
}

}  // namespace tovirel::posix
