#include "web/access.h"

#include "net/allow_list.h"
#include "tuning/text.h"

namespace tovirel::web {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Compares every byte whatever the first difference, so that the time
// tells nothing of the secret.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned difference = 0;
    for (std::size_t k = 0; k < a.size(); ++k) difference |= static_cast<unsigned char>(a[k] ^ b[k]);
    return difference == 0;
}

bool isWildcard(const net::IpAddress& address) { return address == net::IpAddress{address.family, {}}; }

std::optional<net::IpAddress> addressNamed(const HostHeader& host) {
    if (host.name.starts_with('[')) return net::ipv6From(std::string_view(host.name).substr(1, host.name.size() - 2));
    return net::ipv4From(host.name);
}

}  // namespace

std::optional<HostHeader> hostHeaderFrom(std::string_view text) {
    HostHeader host;
    std::string_view portText;
    bool hasPort = false;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host.name = std::string(text.substr(0, close + 1));
        text.remove_prefix(close + 1);
        if (!text.empty() && text.front() != ':') return std::nullopt;
        hasPort = !text.empty();
        if (hasPort) portText = text.substr(1);
        if (!net::ipv6From(std::string_view(host.name).substr(1, host.name.size() - 2))) return std::nullopt;
    } else {
        const std::size_t colon = text.find(':');
        hasPort = colon != std::string_view::npos;
        if (hasPort) portText = text.substr(colon + 1);
        for (char c : text.substr(0, colon)) host.name += lowerAscii(c);
        if (host.name.empty()) return std::nullopt;
        for (char c : host.name) {
            if (!isNameCharacter(c)) return std::nullopt;
        }
    }
    if (hasPort) {
        host.port = net::portFrom(portText);
        if (!host.port) return std::nullopt;
    }
    return host;
}

std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        const std::string_view pair = trimmedBlanks(header.substr(0, end));
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) return pair.substr(equals + 1);
        if (end == std::string_view::npos) break;
        header.remove_prefix(end + 1);
    }
    return std::nullopt;
}

bool AccessRules::ownName(const HostHeader& host) const {
    if (host.name == "localhost") return true;
    const auto address = addressNamed(host);
    // A wildcard address is where the page listens, never a name it has.
    const bool wildcard = isWildcard(host_.address);
    if (address && ((*address == host_.address && !wildcard) || address == host_.alsoWherePresent)) return true;
    if (!host_.beyondLoopback()) return false;
    return address ? names_.isOwnAddress(*address) : names_.isOwnName(host.name);
}

// A browser leaves the port out only for HTTP's own, 80.
bool AccessRules::ownHost(std::string_view header) const {
    const auto host = hostHeaderFrom(header);
    if (!host || host->port.value_or(80) != port_) return false;
    return ownName(*host);
}

bool AccessRules::tokenMatches(std::string_view presented) const {
    const auto token = tokens_.token();
    return token && sameSecret(presented, *token);
}

Verdict AccessRules::judge(const Visitor& visitor) const {
    if (!ownHost(visitor.host)) return Verdict::ForeignHost;
    const bool fromAfar = host_.beyondLoopback() && !net::isLoopback(visitor.peer.address);
    if (visitor.queryToken && tokenMatches(*visitor.queryToken)) return Verdict::TokenTaken;
    if (fromAfar) {
        const auto cookie = cookieValue(visitor.cookie, kTokenCookie);
        if (!cookie || !tokenMatches(*cookie)) return Verdict::TokenNeeded;
    }
    if (visitor.changes && visitor.origin != "http://" + std::string(visitor.host)) return Verdict::ForeignOrigin;
    return Verdict::Allowed;
}

// Until the token is renewed: a phone keeps it across restarts.
std::string tokenCookie(std::string_view token) {
    return std::string(kTokenCookie) + "=" + std::string(token) +
           "; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict";
}

namespace {

bool isLinkLocal(const net::IpAddress& address) {
    if (address.family == net::IpAddress::Family::Ipv4) return address.bytes[0] == 169 && address.bytes[1] == 254;
    return address.bytes[0] == 0xFE && (address.bytes[1] & 0xC0) == 0x80;
}

}  // namespace

std::vector<std::string> pageAddresses(const net::ListenHost& host, std::uint16_t port,
                                       const std::vector<net::IpAddress>& machineAddresses,
                                       std::string_view localName, std::string_view token) {
    if (!host.beyondLoopback()) return {"http://" + net::listenPlace(host, port) + "/"};
    const std::string withToken = "/?" + std::string(kTokenField) + "=" + std::string(token);
    if (!isWildcard(host.address)) return {"http://" + net::listenPlace(host, port) + withToken};
    std::vector<std::string> addresses;
    for (const net::IpAddress& address : machineAddresses) {
        if (address.family != host.address.family || net::isLoopback(address) || isLinkLocal(address)) continue;
        addresses.push_back("http://" + net::endpointText(address, port) + withToken);
    }
    if (!localName.empty()) {
        addresses.push_back("http://" + std::string(localName) + ":" + std::to_string(port) + withToken);
    }
    return addresses;
}

}  // namespace tovirel::web
