#pragma once

#include <sys/stat.h>
#include <termios.h>

#include <string>

namespace tovirel::posix {

// The system calls a serial port makes, so that tests can stand in for the
// kernel. Each returns what its call returns; after a failure error() holds
// the call's errno.
class TtyCalls {
public:
    virtual ~TtyCalls() = default;
    virtual int stat(const std::string& path, struct stat& info) = 0;
    // The link's target, or empty when the path is no link.
    virtual std::string readLink(const std::string& path) = 0;
    virtual int open(const std::string& path, int flags) = 0;
    virtual int fstat(int fd, struct stat& info) = 0;
    virtual bool isatty(int fd) = 0;
    // Requests without an argument: TIOCEXCL, TIOCSBRK, TIOCCBRK.
    virtual int ioctl(int fd, unsigned long request) = 0;
    // Modem-line requests taking a bit mask: TIOCMBIS, TIOCMBIC.
    virtual int ioctlBits(int fd, unsigned long request, int bits) = 0;
    virtual int flock(int fd, int operation) = 0;
    virtual int tcgetattr(int fd, termios& settings) = 0;
    // Applied at once (TCSANOW).
    virtual int tcsetattr(int fd, const termios& settings) = 0;
    virtual int close(int fd) = 0;
    // What the descriptor has to say now, without waiting: poll's revents
    // for POLLIN, hang-ups and errors included.
    virtual int pollNow(int fd, short& revents) = 0;
    // Non-blocking.
    virtual long read(int fd, char* buffer, unsigned long size) = 0;
    virtual int error() const = 0;
};

// The real calls.
class SystemTtyCalls : public TtyCalls {
public:
    int stat(const std::string& path, struct stat& info) override;
    std::string readLink(const std::string& path) override;
    int open(const std::string& path, int flags) override;
    int fstat(int fd, struct stat& info) override;
    bool isatty(int fd) override;
    int ioctl(int fd, unsigned long request) override;
    int ioctlBits(int fd, unsigned long request, int bits) override;
    int flock(int fd, int operation) override;
    int tcgetattr(int fd, termios& settings) override;
    int tcsetattr(int fd, const termios& settings) override;
    int close(int fd) override;
    int pollNow(int fd, short& revents) override;
    long read(int fd, char* buffer, unsigned long size) override;
    int error() const override { return error_; }

private:
    int kept(int result);

    int error_ = 0;
};

}  // namespace tovirel::posix
