#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>

#include "net/ip_address.h"

namespace tovirel::posix {

// An address as the socket calls take it.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

SocketAddress socketAddressOf(const net::IpAddress& address, std::uint16_t port);
net::PeerAddress peerAddressOf(const sockaddr_storage& storage);
net::PeerAddress peerAddressOf(const sockaddr* address);

// A listening TCP socket, non-blocking; an IPv6 one for IPv6 alone.
struct ListeningSocket {
    int fd = -1;
    std::uint16_t port = 0;
    // errno when it could not listen.
    int error = 0;
    // The system has no such address, or no such family at all.
    bool addressMissing = false;
};
ListeningSocket listenOn(const net::IpAddress& address, std::uint16_t port, int backlog);

// Turns TCP keepalive on for a client, as rigctl::kClientKeepAlive says;
// false when the system refused a part of it.
bool keepClientAlive(int fd);

}  // namespace tovirel::posix
