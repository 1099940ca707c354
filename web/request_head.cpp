#include "web/request_head.h"

#include "net/ip_address.h"

namespace tovirel::web {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelimiter(char c) { return c != '\0' && std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

bool isPercentEncoded(std::string_view text, std::size_t at) {
    return text[at] == '%' && at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
}

bool isRegisteredName(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (isPercentEncoded(text, k)) {
            k += 2;
            continue;
        }
        if (!isUnreserved(text[k]) && !isSubDelimiter(text[k])) return false;
    }
    return true;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool isFutureAddress(std::string_view text) {
    if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot < 2 || dot + 1 == text.size()) return false;
    for (char c : text.substr(1, dot - 1)) {
        if (!isHexDigit(c)) return false;
    }
    for (char c : text.substr(dot + 1)) {
        if (!isUnreserved(c) && !isSubDelimiter(c) && c != ':') return false;
    }
    return true;
}

bool isSchemeName(std::string_view text) {
    if (text.empty() || !isAlpha(text.front())) return false;
    for (char c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool isHttp(std::string_view scheme) {
    return scheme.size() == 4 && (scheme[0] | 0x20) == 'h' && (scheme[1] | 0x20) == 't' && (scheme[2] | 0x20) == 't' &&
           (scheme[3] | 0x20) == 'p';
}

}  // namespace

bool isHostValue(std::string_view text) {
    std::string_view host = text.substr(0, text.find(':'));
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        host = text.substr(0, close + 1);
        const std::string_view inner = host.substr(1, host.size() - 2);
        if (!net::ipv6From(inner) && !isFutureAddress(inner)) return false;
    } else if (!isRegisteredName(host)) {
        return false;
    }
    std::string_view rest = text.substr(host.size());
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    for (char c : rest.substr(1)) {
        if (!isDigit(c)) return false;
    }
    return true;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!isPercentEncoded(text, k)) {
            decoded += text[k];
            continue;
        }
        decoded += static_cast<char>(hexValue(text[k + 1]) * 16 + hexValue(text[k + 2]));
        k += 2;
    }
    return decoded;
}

std::optional<Destination> destinationOf(const RequestHead& head) {
    if (head.hosts.size() > 1 || head.contentLengths > 1 || head.transferEncoding) return std::nullopt;
    const std::string_view host = head.hosts.empty() ? std::string_view() : head.hosts.front();
    if (!host.empty() && !isHostValue(host)) return std::nullopt;
    const std::string_view target = head.target.substr(0, head.target.find('?'));
    if (target.starts_with('/')) return Destination{host, percentDecoded(target), true};
    // The absolute form: scheme "://" authority, then the path, "/" when empty.
    const std::size_t separator = target.find("://");
    if (separator == std::string_view::npos || !isSchemeName(target.substr(0, separator))) return std::nullopt;
    const std::string_view rest = target.substr(separator + 3);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (authority.empty() || !isHostValue(authority)) return std::nullopt;
    const std::string_view path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    return Destination{authority, percentDecoded(path), isHttp(target.substr(0, separator))};
}

}  // namespace tovirel::web
