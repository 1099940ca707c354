// libFuzzer target: no request may crash the page's own request handling,
// a read never tunes, and a change happens only to a request the rules
// let through; a request HTTP/1.1 has a server refuse gets 400 and changes
// nothing; every answer has a status the page gives and a type.
//
// The input is the request's parts, a line each: method, target, query
// (name=value&…), the Host lines (split at each tab; "-" for none), Origin
// ("-" for none), Cookie, Accept-Language, the peer ("far" for another
// machine), the framing (an "L" for each Content-Length line, "T" for a
// Transfer-Encoding line, "F" when the streams leave no place), then the
// body.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/web/fake_station.h"
#include "web/access.h"
#include "web/language.h"
#include "web/site.h"
#include "web/tap.h"

namespace {

using namespace tovirel;

void check(bool condition) {
    if (!condition) std::abort();
}

std::string_view nextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

std::vector<std::pair<std::string, std::string>> queryOf(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> fields;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        const std::size_t equals = pair.find('=');
        fields.emplace_back(std::string(pair.substr(0, equals)),
                            equals == std::string_view::npos ? std::string() : std::string(pair.substr(equals + 1)));
        text.remove_prefix(amp == std::string_view::npos ? text.size() : amp + 1);
    }
    return fields;
}

const std::set<int> kStatuses{200, 303, 400, 403, 404, 405, 409, 413, 421, 503};

std::vector<std::string_view> hostsOf(std::string_view line) {
    std::vector<std::string_view> hosts;
    if (line == "-") return hosts;
    while (true) {
        const std::size_t tab = line.find('\t');
        hosts.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return hosts;
        line.remove_prefix(tab + 1);
    }
}

// The host a request names: an absolute-form target's authority, else its
// Host line's.
std::string_view namedHost(const web::RequestHead& head) {
    if (!head.target.starts_with('/')) {
        const std::string_view rest = head.target.substr(head.target.find("://") + 3);
        return rest.substr(0, rest.find_first_of("/?"));
    }
    return head.hosts.empty() ? std::string_view() : head.hosts.front();
}

bool framingRefused(const web::RequestHead& head) {
    return head.hosts.size() > 1 || head.contentLengths > 1 || head.transferEncoding ||
           (head.hosts.size() == 1 && !head.hosts.front().empty() && !web::isHostValue(head.hosts.front()));
}

void serve(const net::ListenHost& listening, std::string_view input) {
    testing_support::FakeStation station;
    testing_support::FakeNames names;
    testing_support::FakeToken token;
    const web::AccessRules rules(listening, 8532, names, token);
    web::Site site(station.station(), rules);

    std::string_view rest = input;
    web::Request request;
    request.method = nextLine(rest);
    request.head.target = nextLine(rest);
    request.query = queryOf(nextLine(rest));
    request.head.hosts = hostsOf(nextLine(rest));
    const std::string_view origin = nextLine(rest);
    if (origin != "-") request.origin = origin;
    request.cookie = nextLine(rest);
    request.acceptLanguage = nextLine(rest);
    const bool far = nextLine(rest) == "far";
    request.peer = {far ? net::IpAddress{net::IpAddress::Family::Ipv4, {192, 168, 1, 77}} : net::kIpv4Loopback,
                    50000};
    const std::string_view framing = nextLine(rest);
    request.head.contentLengths = static_cast<std::size_t>(std::count(framing.begin(), framing.end(), 'L'));
    request.head.transferEncoding = framing.find('T') != std::string_view::npos;
    request.roomForStream = framing.find('F') == std::string_view::npos;
    request.body = rest.substr(0, web::kMaxBody);
    request.bodyTooLarge = rest.size() > web::kMaxBody;

    const std::string before = station.session.displayText();
    const std::size_t sent = station.sender.words.size();
    const web::Response response = site.respond(request);
    check(kStatuses.count(response.status) == 1);
    check(!response.contentType.empty());
    const bool changed = station.sender.words.size() != sent;
    if (request.method == "GET" || request.method == "HEAD") check(!changed);
    if (framingRefused(request.head)) check(response.status == 400 && !changed);
    if (web::refusedOnItsHead(request)) check(response.status == 400 || response.status == 413);
    if (response.status == 503 || response.eventStream) check(response.eventStream == request.roomForStream);
    if (changed) {
        const auto destination = web::destinationOf(request.head);
        check(request.method == "POST" && destination && destination->path == "/tap");
        check(request.origin == "http://" + std::string(namedHost(request.head)));
        check(response.status == 303 || response.status == 200);
        // A token in the address only sets the cookie: from another machine,
        // only the cookie's token lets a change through.
        if (far && listening.beyondLoopback()) {
            check(web::cookieValue(request.cookie, web::kTokenCookie) == token.value);
        }
    }
    if (station.session.displayText() != before) check(changed);
    for (const auto& [name, value] : response.headers) {
        check(name.find_first_of("\r\n") == std::string::npos && value.find_first_of("\r\n") == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    serve(net::ListenHost{}, bytes);
    serve(net::ListenHost{net::IpAddress{}, std::nullopt}, bytes);
    web::hostHeaderFrom(bytes);
    web::isHostValue(bytes);
    check(web::percentDecoded(bytes).size() <= bytes.size());
    web::cookieValue(bytes, web::kTokenCookie);
    web::pageLanguage(bytes);
    if (const auto tap = web::tapFrom(bytes)) check(bytes.size() <= web::kMaxTapBody);
    return 0;
}
