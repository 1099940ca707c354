#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovirel::web {

// The parts of a request's head that say where it is aimed and how its
// body is framed, every line of each, as the client sent them.
struct RequestHead {
    // The request-target, its query too: "/tap?reply=text", or in absolute
    // form "http://127.0.0.1:8532/tap?reply=text".
    std::string_view target;
    // Every Host line's value, in their order.
    std::vector<std::string_view> hosts;
    std::size_t contentLengths = 0;
    bool transferEncoding = false;
};

// Where a request goes: the host it names (an absolute-form target's, which
// the Host line then does not override, else the Host line's) and its path.
struct Destination {
    std::string_view host;
    // Percent-decoded, without the query.
    std::string path;
    // False for an absolute-form target of another scheme (https://…):
    // an origin the page is not.
    bool http = true;
};

// None when HTTP/1.1 has a server refuse the request (400) before anything
// reads it: more than one Host line or an invalid one, more than one
// Content-Length line, any Transfer-Encoding (a tap's body is one short
// field with its length), a target of neither origin nor absolute form.
std::optional<Destination> destinationOf(const RequestHead& head);

// A Host value as RFC 3986 writes an authority without user info: a name,
// an IPv4 address or an IP literal in brackets, then ":" and the port's
// digits if any.
bool isHostValue(std::string_view text);

// Each %XX as its byte; a "%" not followed by two hex digits stays.
std::string percentDecoded(std::string_view text);

}  // namespace tovirel::web
