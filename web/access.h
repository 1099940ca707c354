#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ip_address.h"
#include "net/listen_setting.h"

namespace tovirel::web {

// The machine's own names and addresses, as the system knows them now:
// its host name, that name under ".local", the addresses of its interfaces.
class OwnNames {
public:
    // A name in lower case, without a trailing dot.
    virtual bool isOwnName(std::string_view name) const = 0;
    virtual bool isOwnAddress(const net::IpAddress& address) const = 0;

protected:
    ~OwnNames() = default;
};

// The secret a phone on the network presents once; none while there is none.
class TokenSource {
public:
    virtual std::optional<std::string> token() const = 0;

protected:
    ~TokenSource() = default;
};

inline constexpr std::string_view kTokenCookie = "tovirel";
inline constexpr std::string_view kTokenField = "token";

// The parts of a request the rules read.
struct Visitor {
    bool changes = false;  // a request that may change anything (POST)
    std::string_view host;
    std::optional<std::string_view> origin;
    std::string_view cookie;
    std::optional<std::string_view> queryToken;
    net::PeerAddress peer;
};

enum class Verdict {
    Allowed,
    // The Host header names no address or name of this listener (DNS rebinding).
    ForeignHost,
    // A change without an Origin of this very host.
    ForeignOrigin,
    // A client from another machine without the token.
    TokenNeeded,
    // The token given in the address: the phone gets the cookie and goes
    // to the same page without it.
    TokenTaken,
};

// "name", "name:port", "[v6]", "[v6]:port", the name in lower case; none
// for anything else.
struct HostHeader {
    std::string name;
    std::optional<std::uint16_t> port;
    bool operator==(const HostHeader&) const = default;
};
std::optional<HostHeader> hostHeaderFrom(std::string_view text);

// A cookie's value in a Cookie header ("a=1; tovirel=…"); none without it.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

// The Set-Cookie header's value that TokenTaken gives, with the token
// that was just matched.
std::string tokenCookie(std::string_view token);

// Who may use the page and how. On loopback, the host's own names alone;
// beyond it, the machine's names and addresses, and the token from any
// other machine. Changes need an Origin equal to the host they are sent to.
class AccessRules {
public:
    AccessRules(const net::ListenHost& host, std::uint16_t port, const OwnNames& names, const TokenSource& tokens)
        : host_(host), port_(port), names_(names), tokens_(tokens) {}

    // Where the page listens, once the system has picked the port.
    void setPlace(const net::ListenHost& host, std::uint16_t port) {
        host_ = host;
        port_ = port;
    }
    Verdict judge(const Visitor& visitor) const;

private:
    bool ownHost(std::string_view header) const;
    bool ownName(const HostHeader& host) const;
    bool tokenMatches(std::string_view presented) const;

    net::ListenHost host_;
    std::uint16_t port_;
    const OwnNames& names_;
    const TokenSource& tokens_;
};

// Where to open the page: on loopback its one address; beyond it, the
// address with the token, for each of the machine's own addresses when it
// listens on all of them (their family's, loopback and link-local left
// out), then its name under ".local". The first is the one to scan.
std::vector<std::string> pageAddresses(const net::ListenHost& host, std::uint16_t port,
                                       const std::vector<net::IpAddress>& machineAddresses,
                                       std::string_view localName, std::string_view token);

}  // namespace tovirel::web
