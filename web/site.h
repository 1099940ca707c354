#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/serial_link.h"
#include "net/ip_address.h"
#include "tuning/session.h"
#include "web/access.h"
#include "web/page_state.h"
#include "web/request_head.h"

namespace tovirel::web {

// Requests are small: a header block, and a tap's one field.
inline constexpr std::size_t kMaxBody = 256;

// A request as the server library hands it over.
struct Request {
    std::string_view method;
    RequestHead head;
    // The query's fields, decoded, in their order.
    std::vector<std::pair<std::string, std::string>> query;
    std::optional<std::string_view> origin;
    std::string_view cookie;
    std::string_view acceptLanguage;
    std::string_view body;
    // The body went beyond kMaxBody; what came of it is not in `body`.
    bool bodyTooLarge = false;
    net::PeerAddress peer;
    // The event streams leave a place for one more from this peer.
    bool roomForStream = true;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A stream of server-sent events: the body is its first event, and
    // every change of the page's state follows while it stays open.
    bool eventStream = false;
};

// What the page shows besides the session.
struct Station {
    Session& session;
    std::function<PortState()> portState;
    std::function<std::string()> label;
};

// Who made a change, for a log: told around every tap.
class TapJournal {
public:
    virtual void tapping(const net::PeerAddress& peer) = 0;
    virtual void tapped() = 0;

protected:
    ~TapJournal() = default;
};

// The page's own request handling: the rules of access, then "/" (the
// page), "/events" (its live state) and "/tap" (a button pressed).
class Site {
public:
    Site(const Station& station, const AccessRules& rules) : station_(station), rules_(rules) {}

    Response respond(const Request& request);
    PageState state() const;
    void tellJournal(TapJournal& journal) { journal_ = &journal; }

private:
    Response page(const Request& request) const;
    Response events(const Request& request) const;
    Response tap(const Request& request);
    Response refused(int status, i18n::Msg why, const Request& request) const;

    Station station_;
    const AccessRules& rules_;
    TapJournal* journal_ = nullptr;
};

// A field of the query; none without it.
std::optional<std::string_view> queryField(const Request& request, std::string_view name);

// Refused on its head alone: answered before a byte of its body is read,
// and the connection closes after the answer.
bool refusedOnItsHead(const Request& request);

// The whole reply to a newcomer refused before a byte of its request is
// read, for want of a place (503, Retry-After); the connection closes.
std::string busyReplyText();

}  // namespace tovirel::web
