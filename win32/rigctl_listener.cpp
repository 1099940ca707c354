#include "win32/rigctl_listener.h"

#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "i18n/i18n.h"
#include "win32/system_language.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

using net::IpAddress;

// Connections wait in the system's queue until the window next runs; a
// short queue makes a client that connects in quick succession wait out
// TCP's one-second retry.
constexpr int kListenBacklog = SOMAXCONN;
// The service's next turn comes as a socket message for no socket.
constexpr WPARAM kNextTurn = INVALID_SOCKET;
// TCP_KEEPCNT, which MinGW's headers lack: Windows 10 1703 and later.
constexpr int kTcpKeepCount = 16;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// The errors a listener meets, in the catalog's words.
std::optional<std::string> knownSocketErrorText(int error) {
    switch (error) {
        case WSAEADDRINUSE: return i18n::text(i18n::Msg::SocketPortInUse);
        case WSAEADDRNOTAVAIL: return i18n::text(i18n::Msg::SocketAddressNotHere);
        case WSAEACCES: return i18n::text(i18n::Msg::SocketAccessRefused);
        default: return std::nullopt;
    }
}

SOCKET socketOf(rigctl::ClientSocket client) { return static_cast<SOCKET>(client); }

struct SocketAddress {
    sockaddr_storage storage{};
    int length = 0;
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

rigctl::ServiceSockets::Listening notListening(int error) {
    return {0, socketErrorText(error), error == WSAEADDRNOTAVAIL || error == WSAEAFNOSUPPORT};
}

bool setOption(SOCKET socket, int level, int name, DWORD value) {
    return setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

}  // namespace

// Any other error in the system's words when it has them in the user's
// language (Wine has none for the network), else by its number.
std::string socketErrorText(int error) {
    if (auto known = knownSocketErrorText(error)) return *known;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), uiLanguageOf(i18n::currentLanguage()), reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    std::string result = length == 0 ? std::string() : trimmed(narrow({text, length}));
    LocalFree(text);
    if (result.empty()) return i18n::text(i18n::Msg::SocketError, error);
    return result;
}

bool keepClientAlive(SOCKET client) {
    constexpr rigctl::KeepAlive kAlive = rigctl::kClientKeepAlive;
    tcp_keepalive times{};
    times.onoff = 1;
    times.keepalivetime = static_cast<ULONG>(std::chrono::milliseconds(kAlive.idle).count());
    times.keepaliveinterval = static_cast<ULONG>(std::chrono::milliseconds(kAlive.interval).count());
    DWORD returned = 0;
    const bool timed =
        WSAIoctl(client, SIO_KEEPALIVE_VALS, &times, sizeof times, nullptr, 0, &returned, nullptr, nullptr) == 0;
    // Older systems send ten probes whatever they are told.
    setOption(client, IPPROTO_TCP, kTcpKeepCount, static_cast<DWORD>(kAlive.probes));
    return timed;
}

WinsockUse::~WinsockUse() {
    if (started_) WSACleanup();
}

int WinsockUse::start() {
    if (started_) return 0;
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(2, 2), &data);
    started_ = error == 0;
    return error;
}

void RigctlListener::onSocketEvent(WPARAM socket, LPARAM) {
    if (socket == kNextTurn) {
        service_.nextTurn();
        return;
    }
    const auto which = static_cast<SOCKET>(socket);
    if (std::find(listening_.begin(), listening_.end(), which) != listening_.end()) {
        service_.clientsWaiting();
        return;
    }
    // Reading and closing alike: what the client sent before it went is
    // still answered, and its end read lets it go. An event left from an
    // earlier client with the same handle finds nothing to read.
    service_.clientReadable(static_cast<rigctl::ClientSocket>(which));
}

rigctl::ServiceSockets::Listening RigctlListener::startListening(const IpAddress& address, std::uint16_t port) {
    if (const int error = winsock_.start(); error != 0) return notListening(error);
    SocketAddress local = socketAddressOf(address, port);
    const SOCKET socket = ::socket(local.storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return notListening(WSAGetLastError());
    // Windows lets a second program bind a port in use unless told not to.
    setOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, TRUE);
    // The IPv4 addresses are listened on by name, never through IPv6.
    if (address.family == IpAddress::Family::Ipv6) setOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, TRUE);
    if (bind(socket, local.get(), local.length) != 0 || ::listen(socket, kListenBacklog) != 0 ||
        getsockname(socket, local.get(), &local.length) != 0 ||
        WSAAsyncSelect(socket, window_, message_, FD_ACCEPT) != 0) {
        const int error = WSAGetLastError();
        closesocket(socket);
        return notListening(error);
    }
    listening_.push_back(socket);
    return {peerAddressOf(local.storage).port, std::nullopt, false};
}

void RigctlListener::stopListening() {
    for (SOCKET socket : listening_) closesocket(socket);
    listening_.clear();
}

std::optional<rigctl::ServiceSockets::Accepted> RigctlListener::accept() {
    for (SOCKET listening : listening_) {
        sockaddr_storage peer{};
        int length = sizeof peer;
        const SOCKET client = ::accept(listening, reinterpret_cast<sockaddr*>(&peer), &length);
        if (client == INVALID_SOCKET) {
            // Winsock tells of the next client after any accept, even one
            // that finds nobody; Wine only after one that finds somebody, so
            // a late FD_ACCEPT for a client already taken would silence the
            // listener. Selecting again tells of the next one either way.
            WSAAsyncSelect(listening, window_, message_, FD_ACCEPT);
            continue;
        }
        if (WSAAsyncSelect(client, window_, message_, FD_READ | FD_CLOSE) != 0) {
            closesocket(client);
            continue;
        }
        keepClientAlive(client);
        return Accepted{static_cast<rigctl::ClientSocket>(client), peerAddressOf(peer)};
    }
    return std::nullopt;
}

rigctl::ServiceSockets::Received RigctlListener::receive(rigctl::ClientSocket client, std::span<char> buffer) {
    const int received = recv(socketOf(client), buffer.data(), static_cast<int>(buffer.size()), 0);
    if (received > 0) return {Received::Kind::Bytes, static_cast<std::size_t>(received)};
    if (received < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return {};
    return {Received::Kind::Ended, 0};
}

// Told only once what it sent before has been read: Winsock shows no end
// behind waiting bytes.
bool RigctlListener::hungUp(rigctl::ClientSocket client) {
    char byte = 0;
    const int peeked = recv(socketOf(client), &byte, 1, MSG_PEEK);
    return peeked == 0 || (peeked < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
}

// Answers are a few hundred bytes at most; a client whose socket cannot
// take one at once has stopped reading and must not hold the window.
bool RigctlListener::send(rigctl::ClientSocket client, std::string_view text) {
    while (!text.empty()) {
        const int sent = ::send(socketOf(client), text.data(), static_cast<int>(text.size()), 0);
        if (sent <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void RigctlListener::endSending(rigctl::ClientSocket client) { shutdown(socketOf(client), SD_SEND); }

void RigctlListener::close(rigctl::ClientSocket client) {
    // No more events for it: its handle may be reused by the next client.
    WSAAsyncSelect(socketOf(client), window_, 0, 0);
    closesocket(socketOf(client));
}

void RigctlListener::callNextTurn() { PostMessageW(window_, message_, kNextTurn, 0); }

}  // namespace tovirel::win32
