#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/tty_calls.h"

namespace tovirel::testing_support {

// Stands in for the kernel: files are what the test says they are, and
// every call is logged in a short readable form.
struct RecordingTtyCalls : posix::TtyCalls {
    struct File {
        mode_t type = S_IFCHR;
        dev_t device = makedev(188, 0);
        int openError = 0;
    };

    std::map<std::string, File> files;
    std::map<std::string, std::string> links;
    // What the descriptor turns out to be, when it differs from the name.
    std::optional<File> openedAs;
    bool descriptorIsTerminal = true;
    int flockError = 0;
    int breakError = 0;
    int tcgetattrError = 0;
    int tcsetattrError = 0;
    // Errors of the modem-line calls, and what the descriptor says when polled.
    int modemLineError = 0;
    short pollEvents = 0;
    unsigned long waitingInput = 0;
    int readError = 0;

    std::vector<std::string> log;
    // Descriptors given out and not yet closed, and closes of any other.
    int heldDescriptors = 0;
    int strayCloses = 0;
    termios applied{};
    int lastError = 0;

    static constexpr int kFd = 7;

    RecordingTtyCalls() {
        files["/dev/ttyUSB0"] = File{};
        links["/sys/dev/char/188:0/subsystem"] = "../../../../../../../class/tty";
    }

    int failWith(int error) {
        lastError = error;
        return -1;
    }

    static struct stat statOf(const File& file) {
        struct stat info {};
        info.st_mode = file.type | 0660;
        info.st_rdev = file.device;
        return info;
    }

    int stat(const std::string& path, struct stat& info) override {
        log.push_back("stat " + path);
        const auto file = files.find(path);
        if (file == files.end()) return failWith(ENOENT);
        info = statOf(file->second);
        return 0;
    }
    std::string readLink(const std::string& path) override {
        log.push_back("readlink " + path);
        const auto link = links.find(path);
        if (link == links.end()) {
            lastError = ENOENT;
            return {};
        }
        return link->second;
    }
    int open(const std::string& path, int flags) override {
        log.push_back("open " + path + " " + flagNames(flags));
        const auto file = files.find(path);
        if (file == files.end()) return failWith(ENOENT);
        if (file->second.openError != 0) return failWith(file->second.openError);
        opened = openedAs.value_or(file->second);
        ++heldDescriptors;
        return kFd;
    }
    int fstat(int fd, struct stat& info) override {
        log.push_back("fstat " + std::to_string(fd));
        info = statOf(opened);
        return 0;
    }
    bool isatty(int fd) override {
        log.push_back("isatty " + std::to_string(fd));
        return descriptorIsTerminal;
    }
    int ioctl(int fd, unsigned long request) override {
        const bool isBreak = request == TIOCSBRK || request == TIOCCBRK;
        log.push_back(requestName(request) + " " + std::to_string(fd));
        return isBreak && breakError != 0 ? failWith(breakError) : 0;
    }
    int ioctlBits(int fd, unsigned long request, int bits) override {
        log.push_back(requestName(request) + " " + std::to_string(fd) + " " + lineNames(bits));
        return modemLineError != 0 ? failWith(modemLineError) : 0;
    }
    int flock(int fd, int operation) override {
        log.push_back("flock " + std::to_string(fd) + (operation == (LOCK_EX | LOCK_NB) ? " LOCK_EX|LOCK_NB" : " ?"));
        return flockError != 0 ? failWith(flockError) : 0;
    }
    int tcgetattr(int fd, termios& settings) override {
        log.push_back("tcgetattr " + std::to_string(fd));
        if (tcgetattrError != 0) return failWith(tcgetattrError);
        // A port as the kernel leaves it: cooked, 9600 baud, hang-up on close.
        settings = termios{};
        settings.c_iflag = ICRNL | IXON;
        settings.c_oflag = OPOST | ONLCR;
        settings.c_cflag = CS8 | CREAD | HUPCL | CRTSCTS | PARENB;
        settings.c_lflag = ICANON | ECHO | ISIG;
        cfsetspeed(&settings, B9600);
        return 0;
    }
    int tcsetattr(int fd, const termios& settings) override {
        log.push_back("tcsetattr " + std::to_string(fd));
        if (tcsetattrError != 0) return failWith(tcsetattrError);
        applied = settings;
        return 0;
    }
    int close(int fd) override {
        log.push_back("close " + std::to_string(fd));
        if (fd != kFd || heldDescriptors == 0) {
            ++strayCloses;
            return failWith(EBADF);
        }
        --heldDescriptors;
        return 0;
    }
    int pollNow(int fd, short& revents) override {
        log.push_back("poll " + std::to_string(fd));
        revents = pollEvents;
        return 0;
    }
    long read(int fd, char*, unsigned long size) override {
        log.push_back("read " + std::to_string(fd));
        if (readError != 0) return failWith(readError);
        const unsigned long taken = std::min(size, waitingInput);
        waitingInput -= taken;
        if (taken == 0) return failWith(EAGAIN);
        return static_cast<long>(taken);
    }
    int error() const override { return lastError; }

    static std::string flagNames(int flags) {
        std::string names;
        const std::pair<int, const char*> known[] = {
            {O_NOCTTY, "O_NOCTTY"}, {O_NONBLOCK, "O_NONBLOCK"}, {O_CLOEXEC, "O_CLOEXEC"}, {O_CREAT, "O_CREAT"},
            {O_TRUNC, "O_TRUNC"},   {O_APPEND, "O_APPEND"},
        };
        const int access = flags & O_ACCMODE;
        names = access == O_RDWR ? "O_RDWR" : access == O_WRONLY ? "O_WRONLY" : "O_RDONLY";
        int rest = flags & ~O_ACCMODE;
        for (const auto& [bit, name] : known) {
            if ((rest & bit) == 0) continue;
            names += std::string("|") + name;
            rest &= ~bit;
        }
        if (rest != 0) names += "|" + std::to_string(rest);
        return names;
    }
    static std::string requestName(unsigned long request) {
        switch (request) {
            case TIOCEXCL: return "TIOCEXCL";
            case TIOCNXCL: return "TIOCNXCL";
            case TIOCSBRK: return "TIOCSBRK";
            case TIOCCBRK: return "TIOCCBRK";
            case TIOCMBIS: return "TIOCMBIS";
            case TIOCMBIC: return "TIOCMBIC";
            default: return "ioctl " + std::to_string(request);
        }
    }
    static std::string lineNames(int bits) {
        switch (bits) {
            case TIOCM_DTR: return "DTR";
            case TIOCM_RTS: return "RTS";
            default: return std::to_string(bits);
        }
    }

private:
    File opened;
};

}  // namespace tovirel::testing_support
