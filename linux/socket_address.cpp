#include "linux/socket_address.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rigctl/service.h"

namespace tovirel::posix {
namespace {

using net::IpAddress;

bool setOption(int fd, int level, int name, int value) {
    return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

bool makeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

ListeningSocket notListening(int error) {
    return {-1, 0, error, error == EADDRNOTAVAIL || error == EAFNOSUPPORT};
}

}  // namespace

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

net::PeerAddress peerAddressOf(const sockaddr_storage& storage) {
    net::PeerAddress peer;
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

net::PeerAddress peerAddressOf(const sockaddr* address) {
    sockaddr_storage storage{};
    std::memcpy(&storage, address, address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
    return peerAddressOf(storage);
}

ListeningSocket listenOn(const IpAddress& address, std::uint16_t port, int backlog) {
    SocketAddress local = socketAddressOf(address, port);
    const int fd = socket(local.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return notListening(errno);
    setOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    // The IPv4 addresses are listened on by name, never through IPv6.
    if (address.family == IpAddress::Family::Ipv6) setOption(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1);
    if (bind(fd, local.get(), local.length) != 0 || ::listen(fd, backlog) != 0 ||
        getsockname(fd, local.get(), &local.length) != 0 || !makeNonBlocking(fd)) {
        const int error = errno;
        ::close(fd);
        return notListening(error);
    }
    return {fd, peerAddressOf(local.storage).port, 0, false};
}

bool keepClientAlive(int fd) {
    constexpr rigctl::KeepAlive kAlive = rigctl::kClientKeepAlive;
    return setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(kAlive.idle.count())) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(kAlive.interval.count())) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, kAlive.probes);
}

}  // namespace tovirel::posix
