#include "web/site.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/support/pinned_language.h"
#include "tests/web/fake_station.h"
#include "web/live_state.h"
#include "web/places.h"
#include "web/sha256.h"

namespace tovirel::web {
namespace {

using testing_support::FakeNames;
using testing_support::FakeStation;
using testing_support::FakeToken;

class SiteTest : public ::testing::Test {
protected:
    Request get(std::string_view path) {
        Request request;
        request.method = "GET";
        request.head.target = path;
        request.head.hosts = {"127.0.0.1:8532"};
        request.peer = {net::kIpv4Loopback, 50000};
        return request;
    }
    Request tap(std::string_view body) {
        Request request = get("/tap");
        request.method = "POST";
        request.origin = "http://127.0.0.1:8532";
        request.body = body;
        return request;
    }
    static std::optional<std::string> header(const Response& response, std::string_view name) {
        for (const auto& [key, value] : response.headers) {
            if (key == name) return value;
        }
        return std::nullopt;
    }

    testing_support::PinnedLanguage english{i18n::Language::en};
    FakeStation station;
    FakeNames names;
    FakeToken token;
    AccessRules rules{net::ListenHost{}, 8532, names, token};
    Site site{station.station(), rules};
};

TEST_F(SiteTest, ThePageTheEventsAndEveryOtherPathOrMethod) {
    struct Case {
        std::string_view method;
        std::string_view path;
        int status;
        std::string_view contentType;
    };
    const Case cases[] = {
        {"GET", "/", 200, "text/html; charset=utf-8"},
        {"HEAD", "/", 200, "text/html; charset=utf-8"},
        {"GET", "/events", 200, "text/event-stream"},
        {"GET", "/tap", 405, "text/html; charset=utf-8"},
        {"POST", "/", 405, "text/html; charset=utf-8"},
        {"DELETE", "/events", 405, "text/html; charset=utf-8"},
        {"GET", "/favicon.ico", 404, "text/html; charset=utf-8"},
        {"GET", "/../etc/passwd", 404, "text/html; charset=utf-8"},
    };
    for (const Case& c : cases) {
        Request request = get(c.path);
        request.method = c.method;
        if (c.method != "GET" && c.method != "HEAD") request.origin = "http://127.0.0.1:8532";
        const Response response = site.respond(request);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(response.contentType, c.contentType) << c.method << " " << c.path;
        EXPECT_EQ(header(response, "Cache-Control"), "no-store");
        EXPECT_EQ(header(response, "X-Frame-Options"), "DENY");
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), std::nullopt);
        EXPECT_EQ(response.eventStream, c.path == "/events" && c.status == 200);
    }
}

TEST_F(SiteTest, TheStreamStartsWithTheStateOfTheMoment) {
    const Response response = site.respond(get("/events"));
    EXPECT_TRUE(response.body.starts_with("retry: 1000\n\ndata: {\"frequency\":\"7.160000\""));
}

TEST_F(SiteTest, ATapRedirectsAFormAndAnswersTheScriptInWords) {
    Response response = site.respond(tap("hz=7080000"));
    EXPECT_EQ(response.status, 303);
    EXPECT_EQ(header(response, "Location"), "/");
    EXPECT_EQ(station.session.displayText(), " 7.080000");
    station.sender.portOpen = false;
    station.port = PortState::NotOpen;
    response = site.respond(tap("hz=7000000"));
    EXPECT_EQ(header(response, "Location"), "/?notice=no-port");
    Request scripted = tap("power=0");
    scripted.query = {{"reply", "text"}};
    response = site.respond(scripted);
    EXPECT_EQ(response.status, 409);
    EXPECT_EQ(response.body, "No port is open: nothing was changed.");
    EXPECT_EQ(station.session.displayText(), " 7.080000");
    EXPECT_TRUE(station.session.poweredOn());
    Request notATap = tap("hz=99");
    EXPECT_EQ(site.respond(notATap).status, 400);
    Request tooLarge = tap("");
    tooLarge.bodyTooLarge = true;
    EXPECT_EQ(site.respond(tooLarge).status, 413);
}

TEST_F(SiteTest, WhatHttpOneOneRefusesIsRefusedBeforeAnyRuleAndTunesNothing) {
    struct Case {
        const char* what;
        std::vector<std::string_view> hosts;
        std::size_t contentLengths;
        bool transferEncoding;
        std::string_view target;
        int status;
    };
    const Case cases[] = {
        {"two Host lines, ours first", {"127.0.0.1:8532", "evil.example:8532"}, 1, false, "/tap", 400},
        {"an invalid Host", {"127.0.0.1:8532 x"}, 1, false, "/tap", 400},
        {"two Content-Length lines", {"127.0.0.1:8532"}, 2, false, "/tap", 400},
        {"Transfer-Encoding", {"127.0.0.1:8532"}, 0, true, "/tap", 400},
        {"the absolute form of another host", {"127.0.0.1:8532"}, 1, false, "http://evil.example:8532/tap", 421},
        {"the absolute form of another scheme", {"127.0.0.1:8532"}, 1, false, "https://127.0.0.1:8532/tap", 421},
    };
    const std::size_t sent = station.sender.words.size();
    for (const Case& c : cases) {
        Request request = tap("hz=7080000");
        request.head = {c.target, c.hosts, c.contentLengths, c.transferEncoding};
        const Response response = site.respond(request);
        EXPECT_EQ(response.status, c.status) << c.what;
        EXPECT_EQ(refusedOnItsHead(request), c.status == 400) << c.what;
    }
    EXPECT_EQ(station.sender.words.size(), sent);
    EXPECT_EQ(station.session.displayText(), " 7.160000");
}

TEST_F(SiteTest, AnAbsoluteFormTargetOfThePagesOwnHostIsServedAsItsPath) {
    Request request = tap("hz=7080000");
    request.head = {"http://127.0.0.1:8532/tap", {"evil.example:8532"}, 1, false};
    EXPECT_EQ(site.respond(request).status, 303) << "its host, not the Host line's, is the one the rules judge";
    EXPECT_EQ(station.session.displayText(), " 7.080000");
    request = get("http://LOCALHOST:8532?notice=no-port");
    request.head.hosts = {"localhost:8532"};
    EXPECT_EQ(site.respond(request).status, 200);
}

TEST_F(SiteTest, AStreamWithoutAPlaceIsToldWhenToTryAgain) {
    Request request = get("/events");
    request.roomForStream = false;
    const Response response = site.respond(request);
    EXPECT_EQ(response.status, 503);
    EXPECT_FALSE(response.eventStream);
    EXPECT_EQ(header(response, "Retry-After"), std::to_string(kBusyRetry.count()));
    request.head.target = "/";
    EXPECT_EQ(site.respond(request).status, 200) << "the page itself needs no stream's place";
}

TEST_F(SiteTest, ANewcomerWithoutAPlaceIsAnsweredWholeAndTheConnectionCloses) {
    const std::string reply = busyReplyText();
    const std::size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string head = reply.substr(0, end + 2);
    EXPECT_TRUE(head.starts_with("HTTP/1.1 503 Service Unavailable\r\n"));
    EXPECT_NE(head.find("\r\nRetry-After: " + std::to_string(kBusyRetry.count()) + "\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(reply.size() - end - 4) + "\r\n"), std::string::npos);
    EXPECT_NE(reply.find("The page is busy: try again in a few seconds."), std::string::npos);
}

TEST_F(SiteTest, ANoticeInTheAddressShowsAndChangesNothing) {
    Request request = get("/");
    request.query = {{"notice", "not-sent"}};
    const std::size_t sent = station.sender.words.size();
    EXPECT_NE(site.respond(request).body.find("The word did not reach the board"), std::string::npos);
    EXPECT_EQ(station.sender.words.size(), sent);
}

TEST_F(SiteTest, TheTokenInTheAddressBecomesACookieAndLeavesTheAddress) {
    Request request = get("/");
    request.query = {{"token", "SecretToken-0123456789abcdefghij"}};
    const Response response = site.respond(request);
    EXPECT_EQ(response.status, 303);
    EXPECT_EQ(header(response, "Location"), "/");
    EXPECT_EQ(header(response, "Set-Cookie"), tokenCookie("SecretToken-0123456789abcdefghij"));
    EXPECT_EQ(token.reads, 1) << "the token file is read once a request";
    request.head.target = "/x\r\nSet-Cookie: planted=1";
    EXPECT_EQ(header(site.respond(request), "Location"), "/") << "the client's path is never echoed";
}

TEST_F(SiteTest, RefusalsAreToldInTheBrowsersLanguage) {
    i18n::setChosenLanguage(std::nullopt);
    Request request = get("/");
    request.head.hosts = {"evil.example:8532"};
    request.acceptLanguage = "ru-RU,ru;q=0.9";
    const Response response = site.respond(request);
    EXPECT_EQ(response.status, 421);
    EXPECT_NE(response.body.find("<html lang=\"ru\">"), std::string::npos);
}

// A document as a browser's tokenizer reads it: a script's or a style's text
// runs to its end tag; every other tag is kept for its attributes.
struct ParsedDocument {
    struct Element {
        std::string name;
        std::string attributes;
        std::string text;
    };
    std::vector<Element> scriptsAndStyles;
    std::vector<std::string> otherTags;
};

ParsedDocument parsed(std::string_view html) {
    ParsedDocument document;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        const std::size_t end = html.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = html.substr(at + 1, end - at - 1);
        const std::string_view name = tag.substr(0, tag.find(' '));
        at = end + 1;
        if (name != "script" && name != "style") {
            document.otherTags.emplace_back(tag);
            continue;
        }
        const std::string endTag = "</" + std::string(name) + ">";
        const std::size_t textEnd = html.find(endTag, at);
        if (textEnd == std::string_view::npos) break;
        document.scriptsAndStyles.push_back(
            {std::string(name), std::string(tag.substr(name.size())), std::string(html.substr(at, textEnd - at))});
        at = textEnd + endTag.size();
    }
    return document;
}

// The sources a policy's directive lists.
std::set<std::string> sourcesOf(std::string_view policy, std::string_view directive) {
    std::set<std::string> sources;
    std::istringstream directives{std::string(policy)};
    for (std::string line; std::getline(directives, line, ';');) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name != directive) continue;
        for (std::string source; words >> source;) sources.insert(source);
    }
    return sources;
}

// The page and a refusal in both languages: every script and style they
// carry is allowed by its hash, and nothing else is (no 'unsafe-inline', no
// stale hash). A JSON block is data, which no browser runs.
TEST_F(SiteTest, ThePolicyAllowsTheDocumentsOwnScriptAndStylesByHashAndNothingElse) {
    i18n::setChosenLanguage(std::nullopt);
    std::set<std::string> scripts;
    std::set<std::string> styles;
    std::optional<std::string> policy;
    for (std::string_view language : {"en", "ru"}) {
        for (std::string_view path : {"/", "/favicon.ico"}) {
            Request request = get(path);
            request.acceptLanguage = language;
            const Response response = site.respond(request);
            const auto said = header(response, "Content-Security-Policy");
            ASSERT_TRUE(said.has_value());
            if (policy) {
                EXPECT_EQ(said, policy) << "one policy for every document";
            }
            policy = said;
            const ParsedDocument document = parsed(response.body);
            int executable = 0;
            for (const ParsedDocument::Element& element : document.scriptsAndStyles) {
                const std::string source = "'sha256-" + base64(sha256(element.text)) + "'";
                if (element.name == "style") {
                    styles.insert(source);
                } else if (element.attributes.find("type=\"application/json\"") == std::string::npos) {
                    ++executable;
                    scripts.insert(source);
                }
            }
            EXPECT_EQ(executable, path == "/" ? 1 : 0) << language << " " << path;
            // Inline handlers and style attributes would need 'unsafe-inline'.
            for (const std::string& tag : document.otherTags) {
                EXPECT_FALSE(std::regex_search(tag, std::regex(R"(\s(on\w+|style)\s*=)", std::regex::icase))) << tag;
            }
        }
    }
    EXPECT_EQ(styles.size(), 1u) << "the same styles in every document and language";
    EXPECT_EQ(sourcesOf(*policy, "style-src"), styles);
    EXPECT_EQ(sourcesOf(*policy, "script-src"), scripts);
    EXPECT_EQ(sourcesOf(*policy, "default-src"), std::set<std::string>{"'none'"});
}

// Who taps, and what the radio shows as each tap begins and ends.
class TapJournalRecord final : public TapJournal {
public:
    explicit TapJournalRecord(const Session& session) : session_(session) {}
    void tapping(const net::PeerAddress& peer) override {
        entries.push_back("tapping " + peer.text() + " at [" + session_.displayText() + "]");
    }
    void tapped() override { entries.push_back("tapped at [" + session_.displayText() + "]"); }
    std::vector<std::string> entries;

private:
    const Session& session_;
};

TEST_F(SiteTest, TheJournalHearsWhoTapsAroundTheChange) {
    TapJournalRecord journal(station.session);
    site.tellJournal(journal);
    site.respond(tap("band=14"));
    site.respond(tap("nonsense"));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"tapping 127.0.0.1:50000 at [ 7.160000]", "tapped at [14.100000]"}));
}

TEST_F(SiteTest, OneEventATurnAndOnlyWhenWhatThePageShowsChanged) {
    int calls = 0;
    LiveState live(site, station.session, [&calls] { ++calls; });
    EXPECT_EQ(live.takeEvent(), std::nullopt);
    station.session.tuneTo(7'080'000);
    station.session.tuneTo(7'081'000);
    EXPECT_EQ(calls, 1) << "one look asked for the whole turn";
    const auto event = live.takeEvent();
    ASSERT_TRUE(event.has_value());
    EXPECT_NE(event->find("\"frequency\":\"7.080000\""), std::string::npos);
    station.session.tuneTo(7'082'000);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(live.takeEvent(), std::nullopt) << "the same channel shows the same";
    station.port = PortState::Lost;
    live.changed();
    EXPECT_NE(live.takeEvent().value_or("").find("\"port\":\"lost\""), std::string::npos);
}

}  // namespace
}  // namespace tovirel::web
