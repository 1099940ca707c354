#include "linux/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "linux/serial_port.h"
#include "settings/instance_name.h"

namespace tovirel::posix {
namespace {

constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kHeldPort = "port\n";
// Only stops a hang on a peer that connects and then says nothing.
constexpr int kAnswerSeconds = 2;

// In the abstract namespace, so no file is left behind by a crash; the
// user's id keeps two users' programs apart.
sockaddr_un addressFor(const std::string& settingsPath, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = instanceName(settingsPath) + "-" + std::to_string(::getuid());
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

void limitWaits(int fd) {
    const timeval limit{kAnswerSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (line.size() < 4096 && ::recv(fd, &c, 1, 0) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

// The descriptor on the holder's socket, or -1 when none listens.
int connectTo(const std::string& settingsPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    socklen_t length = 0;
    const sockaddr_un address = addressFor(settingsPath, length);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    limitWaits(fd);
    return fd;
}

// Anyone may connect to an abstract name; only the user's own programs are answered.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

InstanceListener::~InstanceListener() {
    if (fd_ >= 0) ::close(fd_);
}

bool InstanceListener::claim(const std::string& settingsPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;  // Without sockets, one program per file cannot be kept; the window runs all the same.
    socklen_t length = 0;
    const sockaddr_un address = addressFor(settingsPath, length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) {
        const bool taken = errno == EADDRINUSE;
        ::close(fd);
        return !taken;
    }
    fd_ = fd;
    return true;
}

void InstanceListener::answer(const Answers& answers) const {
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    limitWaits(peer);
    if (sameUser(peer)) {
        const std::string request = readLine(peer);
        if (request == kRaise) answers.raise();
        if (request == kHeldPort) writeAll(peer, answers.heldPort() + "\n");
    }
    ::close(peer);
}

bool askToRaise(const std::string& settingsPath) {
    const int fd = connectTo(settingsPath);
    if (fd < 0) return false;
    const bool asked = writeAll(fd, kRaise);
    ::close(fd);
    return asked;
}

std::optional<std::string> portHeldByWindow(const std::string& settingsPath) {
    const int fd = connectTo(settingsPath);
    if (fd < 0) return std::nullopt;
    std::string line = writeAll(fd, kHeldPort) ? readLine(fd) : std::string();
    ::close(fd);
    if (line.size() < 2 || line.back() != '\n') return std::nullopt;
    line.pop_back();
    return line;
}

bool samePort(const std::string& first, const std::string& second) {
    const auto firstPath = devicePathFor(first);
    const auto secondPath = devicePathFor(second);
    struct stat one {}, other {};
    if (!firstPath || !secondPath || ::stat(firstPath->c_str(), &one) != 0 || ::stat(secondPath->c_str(), &other) != 0) {
        return false;
    }
    return S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode) && one.st_rdev == other.st_rdev;
}

}  // namespace tovirel::posix
