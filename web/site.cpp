#include "web/site.h"

#include "web/language.h"
#include "web/page.h"
#include "web/places.h"
#include "web/tap.h"

namespace tovirel::web {
namespace {

using i18n::Msg;

constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kText = "text/plain; charset=utf-8";
// The page asks for a tap's answer as text instead of the form's redirect.
constexpr std::string_view kReplyField = "reply";
constexpr std::string_view kNoticeField = "notice";

// The page loads nothing from elsewhere, is framed by no one and sends its
// address to no other site (the first one carries the token). Not
// "no-referrer": a browser then sends its form posts with "Origin: null".
std::vector<std::pair<std::string, std::string>> commonHeaders() {
    return {{"Cache-Control", "no-store"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "same-origin"},
            {"X-Frame-Options", "DENY"},
            {"Content-Security-Policy", contentSecurityPolicy()}};
}

Response withBody(int status, std::string_view contentType, std::string body) {
    return {status, std::string(contentType), std::move(body), commonHeaders(), false};
}

Response redirect(std::string location) {
    Response response = withBody(303, kText, {});
    response.headers.emplace_back("Location", std::move(location));
    return response;
}

bool isRead(std::string_view method) { return method == "GET" || method == "HEAD"; }

// No place for one more: told when to try again.
Response busy(i18n::Language language) {
    Response response = withBody(503, kHtml, messageDocument(language, i18n::textIn(language, Msg::WebBusy)));
    response.headers.emplace_back("Retry-After", std::to_string(kBusyRetry.count()));
    return response;
}

}  // namespace

bool refusedOnItsHead(const Request& request) { return request.bodyTooLarge || !destinationOf(request.head); }

std::string busyReplyText() {
    const Response response = busy(pageLanguage(""));
    std::string text = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + response.contentType +
                       "\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
    return text + "\r\n" + response.body;
}

std::optional<std::string_view> queryField(const Request& request, std::string_view name) {
    for (const auto& [field, value] : request.query) {
        if (field == name) return value;
    }
    return std::nullopt;
}

PageState Site::state() const {
    return pageStateOf(station_.session, station_.portState(), station_.label());
}

Response Site::refused(int status, Msg why, const Request& request) const {
    const i18n::Language language = pageLanguage(request.acceptLanguage);
    return withBody(status, kHtml, messageDocument(language, i18n::textIn(language, why)));
}

Response Site::respond(const Request& request) {
    const auto destination = destinationOf(request.head);
    if (!destination) return refused(400, Msg::WebMalformed, request);
    if (request.bodyTooLarge) return refused(413, Msg::WebTooLarge, request);
    if (!destination->http) return refused(421, Msg::WebForeignHost, request);
    const auto queryToken = queryField(request, kTokenField);
    const Visitor visitor{!isRead(request.method), destination->host, request.origin, request.cookie, queryToken,
                          request.peer};
    switch (rules_.judge(visitor)) {
        case Verdict::ForeignHost: return refused(421, Msg::WebForeignHost, request);
        case Verdict::ForeignOrigin: return refused(403, Msg::WebForeignOrigin, request);
        case Verdict::TokenNeeded: return refused(403, Msg::WebTokenNeeded, request);
        // To the page itself: the path is the client's, and no header echoes it.
        case Verdict::TokenTaken: {
            Response response = redirect("/");
            response.headers.emplace_back("Set-Cookie", tokenCookie(*queryToken));
            return response;
        }
        case Verdict::Allowed: break;
    }
    const bool read = isRead(request.method);
    const std::string& path = destination->path;
    if (path == "/" && read) return page(request);
    if (path == "/events" && read) return events(request);
    if (path == "/tap" && request.method == "POST") return tap(request);
    if (path == "/" || path == "/events" || path == "/tap") {
        Response response = refused(405, Msg::WebNotAllowed, request);
        response.headers.emplace_back("Allow", path == "/tap" ? "POST" : "GET, HEAD");
        return response;
    }
    return refused(404, Msg::WebNotFound, request);
}

Response Site::page(const Request& request) const {
    const Notice notice = noticeNamed(queryField(request, kNoticeField).value_or(""));
    return withBody(200, kHtml, pageDocument(state(), pageLanguage(request.acceptLanguage), notice));
}

// Back in a second after the service restarts.
Response Site::events(const Request& request) const {
    if (!request.roomForStream) return busy(pageLanguage(request.acceptLanguage));
    Response response = withBody(200, "text/event-stream", "retry: 1000\n\n" + stateEvent(state()));
    response.eventStream = true;
    return response;
}

Response Site::tap(const Request& request) {
    const auto tap = tapFrom(request.body);
    if (!tap) return refused(400, Msg::WebNotATap, request);
    if (journal_ != nullptr) journal_->tapping(request.peer);
    const TapOutcome outcome = applyTap(station_.session, *tap);
    if (journal_ != nullptr) journal_->tapped();
    if (outcome == TapOutcome::NotAChannel) return refused(400, Msg::WebNotATap, request);
    Notice notice = Notice::None;
    if (outcome == TapOutcome::NotSent) notice = station_.portState() == PortState::Open ? Notice::NotSent : Notice::NoPort;
    if (queryField(request, kReplyField) == "text") {
        return withBody(notice == Notice::None ? 200 : 409, kText,
                        noticeText(pageLanguage(request.acceptLanguage), notice));
    }
    if (notice == Notice::None) return redirect("/");
    return redirect("/?" + std::string(kNoticeField) + "=" + std::string(noticeName(notice)));
}

}  // namespace tovirel::web
