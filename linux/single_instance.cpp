#include "linux/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "linux/serial_port.h"
#include "settings/instance_name.h"

namespace tovirel::posix {
namespace {

constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kWho = "who\n";
constexpr std::string_view kWindowWord = "window";
constexpr std::string_view kServeWord = "serve";
// The longest request is a few bytes; more is not one of ours.
constexpr std::size_t kLongestRequest = 16;
// A port's path at its longest, and the words before it.
constexpr std::size_t kLongestAnswer = 4096 + 64;
// Each peer holds a descriptor until answered or dropped.
constexpr std::size_t kMostPeers = 16;
// An asker only stops a hang on a holder that took the name and then says nothing.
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
    char buffer[512];
    while (line.size() < kLongestAnswer && line.find('\n') == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line;
}

// Anyone may take or connect to an abstract name: each end believes only
// its own user.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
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

// "window 1234 /dev/ttyUSB0\n"; the port last, as it may hold spaces.
std::string ownerLine(OwnerKind kind, std::string port) {
    if (port.find('\n') != std::string::npos) port.clear();
    const std::string_view word = kind == OwnerKind::Window ? kWindowWord : kServeWord;
    return std::string(word) + " " + std::to_string(::getpid()) + " " + port + "\n";
}

std::optional<SettingsOwner> ownerFrom(std::string_view line) {
    if (line.empty() || line.back() != '\n') return std::nullopt;
    line.remove_suffix(1);
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    SettingsOwner owner;
    const std::string_view word = line.substr(0, space);
    if (word == kServeWord) {
        owner.kind = OwnerKind::Serve;
    } else if (word != kWindowWord) {
        return std::nullopt;
    }
    const std::string_view rest = line.substr(space + 1);
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), owner.processId);
    if (error != std::errc() || end == rest.data() + rest.size() || *end != ' ') return std::nullopt;
    owner.port = std::string(end + 1, rest.data() + rest.size());
    return owner;
}

std::optional<SettingsOwner> ask(const std::string& settingsPath, std::string_view request) {
    const int fd = connectTo(settingsPath);
    if (fd < 0) return std::nullopt;
    std::optional<SettingsOwner> owner;
    if (sameUser(fd) && writeAll(fd, request)) owner = ownerFrom(readLine(fd));
    ::close(fd);
    return owner;
}

bool heldByStranger(const std::string& settingsPath) {
    const int fd = connectTo(settingsPath);
    if (fd < 0) return false;
    const bool stranger = !sameUser(fd);
    ::close(fd);
    return stranger;
}

}  // namespace

SocketInstanceLock::~SocketInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock::Claim SocketInstanceLock::claim() {
    if (fd_ >= 0) return Claim::Ours;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Without sockets, one program per file cannot be kept; it runs all the same.
    if (fd < 0) return Claim::Ours;
    socklen_t length = 0;
    const sockaddr_un address = addressFor(settingsPath_, length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
        fd_ = fd;
        return Claim::Ours;
    }
    const bool taken = errno == EADDRINUSE;
    ::close(fd);
    if (!taken) return Claim::Ours;
    return heldByStranger(settingsPath_) ? Claim::HeldByStranger : Claim::Held;
}

std::optional<SettingsOwner> SocketInstanceLock::owner() { return ask(settingsPath_, kWho); }

std::optional<SettingsOwner> SocketInstanceLock::raiseOwner() { return ask(settingsPath_, kRaise); }

InstanceAnswering::InstanceAnswering(const SocketInstanceLock& lock, EventLoop& loop, OwnerAnswers answers,
                                     std::chrono::milliseconds peerLimit)
    : listening_(lock.fd()), loop_(loop), answers_(std::move(answers)), peerLimit_(peerLimit) {
    if (listening_ >= 0) loop_.watch(listening_, [this] { acceptPeers(); });
}

InstanceAnswering::~InstanceAnswering() {
    if (listening_ >= 0) loop_.unwatch(listening_);
    while (!peers_.empty()) drop(peers_.begin()->first);
}

void InstanceAnswering::acceptPeers() {
    for (;;) {
        const int peer = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) return;
        if (!sameUser(peer) || peers_.size() >= kMostPeers) {
            ::close(peer);
            continue;
        }
        peers_[peer].timer = loop_.runAfter(peerLimit_, [this, peer] { drop(peer); });
        loop_.watch(peer, [this, peer] { readFrom(peer); });
    }
}

void InstanceAnswering::readFrom(int peer) {
    const auto found = peers_.find(peer);
    if (found == peers_.end()) return;
    std::string& request = found->second.request;
    char buffer[kLongestRequest + 1];
    const ssize_t got = ::recv(peer, buffer, kLongestRequest + 1 - request.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        drop(peer);
        return;
    }
    request.append(buffer, static_cast<std::size_t>(got));
    const auto end = request.find('\n');
    if (end != std::string::npos) {
        answer(peer, std::string(request, 0, end + 1));
    } else if (request.size() > kLongestRequest) {
        drop(peer);
    }
}

// The answer is one short line into an empty socket buffer: it never waits.
void InstanceAnswering::answer(int peer, std::string_view request) {
    if (request == kRaise && answers_.comeToFront) answers_.comeToFront();
    if (request == kRaise || request == kWho) {
        const std::string line = ownerLine(answers_.kind, answers_.heldPort ? answers_.heldPort() : std::string());
        ::send(peer, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    drop(peer);
}

void InstanceAnswering::drop(int peer) {
    const auto found = peers_.find(peer);
    if (found == peers_.end()) return;
    loop_.unwatch(peer);
    loop_.cancel(found->second.timer);
    ::close(peer);
    peers_.erase(found);
}

std::function<bool()> claimRetries() {
    using std::chrono::milliseconds;
    return tovirel::claimRetries(milliseconds(2000), milliseconds(50), [](milliseconds wait) {
        ::usleep(static_cast<useconds_t>(std::chrono::microseconds(wait).count()));
    });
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
