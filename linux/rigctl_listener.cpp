#include "linux/rigctl_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/socket_address.h"

namespace tovirel::posix {
namespace {

using net::IpAddress;

// Room for bursts of connections between two rounds of the loop; the
// service itself keeps to its limit.
constexpr int kListenBacklog = 128;

int descriptor(rigctl::ClientSocket client) { return static_cast<int>(client); }

}  // namespace

RigctlListener::~RigctlListener() {
    if (nextTurn_) loop_.cancel(*nextTurn_);
}

rigctl::ServiceSockets::Listening RigctlListener::startListening(const IpAddress& address, std::uint16_t port) {
    const ListeningSocket listening = listenOn(address, port, kListenBacklog);
    if (listening.fd < 0) return {0, std::strerror(listening.error), listening.addressMissing};
    listening_.push_back(listening.fd);
    loop_.watch(listening.fd, [this] { service_.clientsWaiting(); });
    return {listening.port, std::nullopt, false};
}

void RigctlListener::stopListening() {
    for (int fd : listening_) {
        loop_.unwatch(fd);
        ::close(fd);
    }
    listening_.clear();
}

std::optional<rigctl::ServiceSockets::Accepted> RigctlListener::accept() {
    for (int listening : listening_) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) continue;
        keepClientAlive(fd);
        loop_.watch(fd, [this, fd] { service_.clientReadable(static_cast<rigctl::ClientSocket>(fd)); });
        return Accepted{static_cast<rigctl::ClientSocket>(fd), peerAddressOf(peer)};
    }
    return std::nullopt;
}

rigctl::ServiceSockets::Received RigctlListener::receive(rigctl::ClientSocket client, std::span<char> buffer) {
    const ssize_t received = recv(descriptor(client), buffer.data(), buffer.size(), 0);
    if (received > 0) return {Received::Kind::Bytes, static_cast<std::size_t>(received)};
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return {};
    return {Received::Kind::Ended, 0};
}

// Told even while its last bytes wait unread.
bool RigctlListener::hungUp(rigctl::ClientSocket client) {
    pollfd peer{descriptor(client), POLLRDHUP, 0};
    return poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Answers are a few hundred bytes at most; a client whose socket cannot
// take one has stopped reading and must not hold the loop.
bool RigctlListener::send(rigctl::ClientSocket client, std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = ::send(descriptor(client), text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void RigctlListener::endSending(rigctl::ClientSocket client) { shutdown(descriptor(client), SHUT_WR); }

void RigctlListener::close(rigctl::ClientSocket client) {
    loop_.unwatch(descriptor(client));
    ::close(descriptor(client));
}

void RigctlListener::callNextTurn() {
    nextTurn_ = loop_.runAfter(std::chrono::milliseconds(0), [this] {
        nextTurn_.reset();
        service_.nextTurn();
    });
}

}  // namespace tovirel::posix
