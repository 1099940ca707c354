#include "linux/tty_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tovirel::posix {

int SystemTtyCalls::kept(int result) {
    error_ = result < 0 ? errno : 0;
    return result;
}

int SystemTtyCalls::stat(const std::string& path, struct stat& info) { return kept(::stat(path.c_str(), &info)); }

std::string SystemTtyCalls::readLink(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) == sizeof target) {
        error_ = length < 0 ? errno : ENAMETOOLONG;
        return {};
    }
    error_ = 0;
    return std::string(target, static_cast<std::size_t>(length));
}

int SystemTtyCalls::open(const std::string& path, int flags) { return kept(::open(path.c_str(), flags)); }

int SystemTtyCalls::fstat(int fd, struct stat& info) { return kept(::fstat(fd, &info)); }

bool SystemTtyCalls::isatty(int fd) {
    const bool terminal = ::isatty(fd) == 1;
    error_ = terminal ? 0 : errno;
    return terminal;
}

int SystemTtyCalls::ioctl(int fd, unsigned long request) { return kept(::ioctl(fd, request)); }

int SystemTtyCalls::ioctlBits(int fd, unsigned long request, int bits) { return kept(::ioctl(fd, request, &bits)); }

int SystemTtyCalls::flock(int fd, int operation) { return kept(::flock(fd, operation)); }

int SystemTtyCalls::tcgetattr(int fd, termios& settings) { return kept(::tcgetattr(fd, &settings)); }

int SystemTtyCalls::tcsetattr(int fd, const termios& settings) { return kept(::tcsetattr(fd, TCSANOW, &settings)); }

int SystemTtyCalls::close(int fd) { return kept(::close(fd)); }

int SystemTtyCalls::pollNow(int fd, short& revents) {
    pollfd watched{fd, POLLIN, 0};
    const int result = kept(::poll(&watched, 1, 0));
    revents = watched.revents;
    return result;
}

long SystemTtyCalls::read(int fd, char* buffer, unsigned long size) {
    const ssize_t result = ::read(fd, buffer, size);
    error_ = result < 0 ? errno : 0;
    return result;
}

}  // namespace tovirel::posix
