#include "linux/rigctl_listener.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovirel::posix {
namespace {

using rigctl::IpAddress;

bool makeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Room for bursts of connections between two rounds of the loop; the
// service itself keeps to its limit.
constexpr int kListenBacklog = 128;

int descriptor(rigctl::ClientSocket client) { return static_cast<int>(client); }

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

SocketAddress socketAddressOf(const IpAddress& address, std::uint16_t port) {
    SocketAddress socketAddress;
    if (address.family == IpAddress::Family::Ipv4) {
        auto& ipv4 = reinterpret_cast<sockaddr_in&>(socketAddress.storage);
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(port);
        std::memcpy(&ipv4.sin_addr, address.bytes.data(), 4);
        socketAddress.length = sizeof ipv4;
        return socketAddress;
    }
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(socketAddress.storage);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(port);
    std::memcpy(&ipv6.sin6_addr, address.bytes.data(), 16);
    socketAddress.length = sizeof ipv6;
    return socketAddress;
}

rigctl::PeerAddress peerAddressOf(const sockaddr_storage& storage) {
    rigctl::PeerAddress peer;
    if (storage.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(storage);
        peer.address.family = IpAddress::Family::Ipv6;
        std::memcpy(peer.address.bytes.data(), &ipv6.sin6_addr, 16);
        peer.port = ntohs(ipv6.sin6_port);
        return peer;
    }
    const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(storage);
    std::memcpy(peer.address.bytes.data(), &ipv4.sin_addr, 4);
    peer.port = ntohs(ipv4.sin_port);
    return peer;
}

std::uint16_t portOf(const sockaddr_storage& storage) { return peerAddressOf(storage).port; }

rigctl::ServiceSockets::Listening notListening(int error) {
    return {0, std::strerror(error), error == EADDRNOTAVAIL || error == EAFNOSUPPORT};
}

bool setOption(int fd, int level, int name, int value) {
    return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

}  // namespace

bool keepClientAlive(int fd) {
    constexpr rigctl::KeepAlive kAlive = rigctl::kClientKeepAlive;
    return setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(kAlive.idle.count())) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(kAlive.interval.count())) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, kAlive.probes);
}

RigctlListener::~RigctlListener() {
    if (nextTurn_) loop_.cancel(*nextTurn_);
}

rigctl::ServiceSockets::Listening RigctlListener::startListening(const IpAddress& address, std::uint16_t port) {
    SocketAddress local = socketAddressOf(address, port);
    const int fd = socket(local.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return notListening(errno);
    setOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    // The IPv4 addresses are listened on by name, never through IPv6.
    if (address.family == IpAddress::Family::Ipv6) setOption(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1);
    if (bind(fd, local.get(), local.length) != 0 || ::listen(fd, kListenBacklog) != 0 ||
        getsockname(fd, local.get(), &local.length) != 0 || !makeNonBlocking(fd)) {
        const int error = errno;
        ::close(fd);
        return notListening(error);
    }
    listening_.push_back(fd);
    loop_.watch(fd, [this] { service_.clientsWaiting(); });
    return {portOf(local.storage), std::nullopt, false};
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
