/*
 * Checks the first look at an HTTP request, before access is judged. destinationOf() takes the
 * target, the Host lines, the number of Content-Length lines and whether Transfer-Encoding is
 * present, and gives either the host, path and scheme to go on with or nothing, which means
 * refusal. The path comes out without its query and percent-decoded, the decoding having a test of
 * its own.
 */
#include "web/request_head.h"

#include <gtest/gtest.h>

namespace tovirel::web {
namespace {

TEST(RequestHead, WhatHttpOneOneHasTheServerRefuseAndWhereTheRestGoes) {
    struct Case {
        const char* what;
        RequestHead head;
        // Where it goes: host, path, its scheme http; no host for a refusal.
        std::optional<std::string_view> host;
        // The defaults serve the refusals, which have no path or scheme to compare.
        std::string_view path = "";
        bool http = true;
    };
    // A missing or empty Host is not refused here but passed on as an empty host. Two Host lines
    // are refused even when equal. A full URL as target overrides the Host line, yet two Host
    // lines still refuse it. An https URL is not refused either: it comes back with http false. In
    // the encoded path %74 is t and %70 is p, which gives /tap.
    const Case cases[] = {
        {"a plain request", {"/tap?reply=text", {"127.0.0.1:8532"}, 1, false}, "127.0.0.1:8532", "/tap"},
        {"no Host line (HTTP/1.0)", {"/", {}, 0, false}, "", "/"},
        {"an empty Host", {"/", {""}, 0, false}, "", "/"},
        {"a well-formed Host of any name", {"/", {"a!b.example:8532"}, 0, false}, "a!b.example:8532", "/"},
        {"two Host lines, ours twice", {"/", {"127.0.0.1:8532", "127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"two Host lines, ours and another", {"/", {"127.0.0.1:8532", "evil.example"}, 0, false}, std::nullopt},
        {"a Host with a space", {"/", {"127.0.0.1 :8532"}, 0, false}, std::nullopt},
        {"a Host with user info", {"/", {"me@127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"a Host's port not digits", {"/", {"127.0.0.1:85x2"}, 0, false}, std::nullopt},
        {"a Host's bracket never closed", {"/", {"[::1:8532"}, 0, false}, std::nullopt},
        {"a Host's brackets round no address", {"/", {"[nonsense]:8532"}, 0, false}, std::nullopt},
        {"a Host's stray percent", {"/", {"ex%4"}, 0, false}, std::nullopt},
        {"two Content-Length lines", {"/tap", {"127.0.0.1:8532"}, 2, false}, std::nullopt},
        {"Transfer-Encoding", {"/tap", {"127.0.0.1:8532"}, 0, true}, std::nullopt},
        {"Transfer-Encoding beside Content-Length", {"/tap", {"127.0.0.1:8532"}, 1, true}, std::nullopt},
        {"the absolute form: its host over the Host line's",
         {"http://127.0.0.1:8532/tap?reply=text", {"evil.example"}, 1, false},
         "127.0.0.1:8532",
         "/tap"},
        {"the absolute form, scheme in capitals, no path", {"HTTP://localhost:8532?token=x", {"localhost:8532"}, 0, false},
         "localhost:8532",
         "/"},
        {"the absolute form of another host", {"http://evil.example:8532/", {"127.0.0.1:8532"}, 0, false},
         "evil.example:8532",
         "/"},
        {"the absolute form of another scheme", {"https://127.0.0.1:8532/", {"127.0.0.1:8532"}, 0, false},
         "127.0.0.1:8532",
         "/",
         false},
        {"the absolute form with user info", {"http://me@127.0.0.1:8532/", {"127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"the absolute form without a host", {"http:///", {"127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"the absolute form still with two Host lines", {"http://127.0.0.1:8532/", {"a", "b"}, 0, false}, std::nullopt},
        {"the authority form", {"127.0.0.1:8532", {"127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"the asterisk form", {"*", {"127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"no target", {"", {"127.0.0.1:8532"}, 0, false}, std::nullopt},
        {"a path percent-encoded", {"/%74a%70?x=%41", {"127.0.0.1:8532"}, 0, false}, "127.0.0.1:8532", "/tap"},
        {"an IPv6 Host", {"/", {"[::1]:8532"}, 0, false}, "[::1]:8532", "/"},
        {"a future IP literal", {"/", {"[v7.a:b]"}, 0, false}, "[v7.a:b]", "/"},
    };
    for (const Case& c : cases) {
        const auto destination = destinationOf(c.head);
        // Comes before the values are read, because *c.host needs a host to be there. A mismatch
        // ends the test, so later cases are not run.
        ASSERT_EQ(destination.has_value(), c.host.has_value()) << c.what;
        if (!destination) continue;
        EXPECT_EQ(destination->host, *c.host) << c.what;
        EXPECT_EQ(destination->path, c.path) << c.what;
        EXPECT_EQ(destination->http, c.http) << c.what;
    }
}

TEST(RequestHead, PercentDecodingLeavesWhatIsNoEscape) {
    EXPECT_EQ(percentDecoded("/a%20b%2Fc%2f"), "/a b/c/");
    EXPECT_EQ(percentDecoded("%"), "%");
    EXPECT_EQ(percentDecoded("%4"), "%4");
    // Decoding goes on after a sequence that is no escape: %zz stays and %41 still becomes A.
    EXPECT_EQ(percentDecoded("%zz%41"), "%zzA");
    // The expected string is built by length, since the literal "\0" would compare as an empty
    // string.
    EXPECT_EQ(percentDecoded("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace tovirel::web
