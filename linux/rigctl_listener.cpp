#include "linux/rigctl_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "i18n/i18n.h"

namespace tovirel::posix {
namespace {

bool makeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string systemReason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Room for bursts of connections between two rounds of the loop; the
// listener itself turns away clients beyond its limit.
constexpr int kListenBacklog = 128;
constexpr std::size_t kReadChunk = 4096;

// Answers are a few hundred bytes at most; a client whose socket cannot
// take one has stopped reading and must not hold the loop.
class SocketAnswers final : public rigctl::AnswerSink {
public:
    explicit SocketAnswers(int fd) : fd_(fd) {}

    bool send(std::string_view text) override {
        while (!text.empty()) {
            const ssize_t sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

private:
    int fd_;
};

std::string addressOf(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

}  // namespace

RigctlListener::~RigctlListener() {
    while (!clients_.empty()) dropClient(clients_.begin()->first);
    if (listenFd_ < 0) return;
    loop_.unwatch(listenFd_);
    close(listenFd_);
}

std::optional<std::string> RigctlListener::listen(const std::string& address, std::uint16_t port) {
    const std::string place = address + ":" + std::to_string(port);
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1) {
        return i18n::text(i18n::Msg::NotIpv4Address, place);
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return systemReason("socket", errno);
    const int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t length = sizeof socketAddress;
    if (bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), length) != 0 || ::listen(fd, kListenBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&socketAddress), &length) != 0 || !makeNonBlocking(fd)) {
        const std::string reason = systemReason(place, errno);
        close(fd);
        return reason;
    }
    listenFd_ = fd;
    port_ = ntohs(socketAddress.sin_port);
    loop_.watch(listenFd_, [this] { acceptClients(); });
    return std::nullopt;
}

void RigctlListener::acceptClients() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (clients_.size() >= rigctl::kMaxClients) {
            close(fd);
            continue;
        }
        clients_.try_emplace(fd);
        loop_.watch(fd, [this, fd] { readClient(fd); });
        if (clientTaken_) clientTaken_(addressOf(peer));
    }
}

void RigctlListener::readClient(int fd) {
    char buffer[kReadChunk];
    const ssize_t received = recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (received <= 0) {
        dropClient(fd);
        return;
    }
    SocketAnswers answers(fd);
    const rigctl::Connection::Next next =
        clients_.at(fd).feed({buffer, static_cast<std::size_t>(received)}, rig_, answers);
    if (next != rigctl::Connection::Next::Serve) dropClient(fd);
}

void RigctlListener::dropClient(int fd) {
    loop_.unwatch(fd);
    clients_.erase(fd);
    close(fd);
}

}  // namespace tovirel::posix
