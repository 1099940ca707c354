#include "web/access.h"

#include <gtest/gtest.h>

#include "tests/web/fake_station.h"

namespace tovirel::web {
namespace {

using net::IpAddress;
using net::ListenHost;
using testing_support::FakeNames;
using testing_support::FakeToken;

constexpr IpAddress kLan{IpAddress::Family::Ipv4, {192, 168, 1, 10}};
constexpr IpAddress kPhone{IpAddress::Family::Ipv4, {192, 168, 1, 77}};

TEST(HostHeader, NameOrAddressAndAnOptionalPort) {
    struct Case {
        std::string_view text;
        std::optional<HostHeader> host;
    };
    const Case cases[] = {
        {"localhost:8532", HostHeader{"localhost", 8532}},
        {"LocalHost", HostHeader{"localhost", std::nullopt}},
        {"192.168.1.10:8532", HostHeader{"192.168.1.10", 8532}},
        {"[::1]:8532", HostHeader{"[::1]", 8532}},
        {"[::1]", HostHeader{"[::1]", std::nullopt}},
        {"shack.local:80", HostHeader{"shack.local", 80}},
        {"", std::nullopt},
        {":8532", std::nullopt},
        {"host:", std::nullopt},
        {"host:99999", std::nullopt},
        {"host:85x2", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"[zz]:80", std::nullopt},
        {"a b:80", std::nullopt},
        {"user@host:80", std::nullopt},
        {"host/..:80", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hostHeaderFrom(c.text), c.host) << c.text;
}

TEST(CookieValue, TheNamedCookieAmongOthers) {
    EXPECT_EQ(cookieValue("tovirel=abc", "tovirel"), "abc");
    EXPECT_EQ(cookieValue("a=1; tovirel=abc; b=2", "tovirel"), "abc");
    EXPECT_EQ(cookieValue("xtovirel=abc", "tovirel"), std::nullopt);
    EXPECT_EQ(cookieValue("tovirelx=abc;", "tovirel"), std::nullopt);
    EXPECT_EQ(cookieValue("", "tovirel"), std::nullopt);
    EXPECT_EQ(cookieValue(";;tovirel=", "tovirel"), "");
}

struct JudgeCase {
    const char* what;
    bool changes;
    std::string_view host;
    std::optional<std::string_view> origin;
    std::string_view cookie;
    std::optional<std::string_view> queryToken;
    IpAddress peer;
    Verdict verdict;
};

void judgeAll(const ListenHost& listening, std::initializer_list<JudgeCase> cases) {
    FakeNames names;
    FakeToken token;
    const AccessRules rules(listening, 8532, names, token);
    for (const JudgeCase& c : cases) {
        const Visitor visitor{c.changes, c.host, c.origin, c.cookie, c.queryToken, {c.peer, 50000}};
        EXPECT_EQ(rules.judge(visitor), c.verdict) << c.what;
    }
}

const std::string_view kToken = "SecretToken-0123456789abcdefghij";
const std::string_view kCookie = "tovirel=SecretToken-0123456789abcdefghij";

TEST(AccessRules, OnLoopbackTheListenersOwnNamesAndAnOriginForChanges) {
    using net::kIpv4Loopback;
    judgeAll(ListenHost{}, {
        {"the address", false, "127.0.0.1:8532", {}, "", {}, kIpv4Loopback, Verdict::Allowed},
        {"localhost", false, "localhost:8532", {}, "", {}, kIpv4Loopback, Verdict::Allowed},
        {"another loopback address", false, "127.0.0.2:8532", {}, "", {}, kIpv4Loopback, Verdict::ForeignHost},
        {"the machine's name is no loopback's", false, "shack:8532", {}, "", {}, kIpv4Loopback, Verdict::ForeignHost},
        {"a rebound name", false, "evil.example:8532", {}, "", {}, kIpv4Loopback, Verdict::ForeignHost},
        {"another port", false, "127.0.0.1:8533", {}, "", {}, kIpv4Loopback, Verdict::ForeignHost},
        {"no port: 80", false, "127.0.0.1", {}, "", {}, kIpv4Loopback, Verdict::ForeignHost},
        {"no Host", false, "", {}, "", {}, kIpv4Loopback, Verdict::ForeignHost},
        {"a tap from the page", true, "127.0.0.1:8532", "http://127.0.0.1:8532", "", {}, kIpv4Loopback,
         Verdict::Allowed},
        {"a tap without Origin", true, "127.0.0.1:8532", {}, "", {}, kIpv4Loopback, Verdict::ForeignOrigin},
        {"a tap from another site", true, "127.0.0.1:8532", "http://evil.example", "", {}, kIpv4Loopback,
         Verdict::ForeignOrigin},
        {"a tap from the other name", true, "127.0.0.1:8532", "http://localhost:8532", "", {}, kIpv4Loopback,
         Verdict::ForeignOrigin},
        {"Origin null", true, "127.0.0.1:8532", "null", "", {}, kIpv4Loopback, Verdict::ForeignOrigin},
        {"https is another origin", true, "127.0.0.1:8532", "https://127.0.0.1:8532", "", {}, kIpv4Loopback,
         Verdict::ForeignOrigin},
        {"no token needed", false, "127.0.0.1:8532", {}, "", {}, kIpv4Loopback, Verdict::Allowed},
        {"a token given anyway", false, "127.0.0.1:8532", {}, "", kToken, kIpv4Loopback, Verdict::TokenTaken},
    });
}

TEST(AccessRules, BeyondLoopbackTheMachinesNamesAndTheTokenFromOtherMachines) {
    using net::kIpv4Loopback;
    const ListenHost wildcard{IpAddress{}, std::nullopt};
    judgeAll(wildcard, {
        {"the machine's address", false, "192.168.1.10:8532", {}, kCookie, {}, kPhone, Verdict::Allowed},
        {"its name", false, "shack:8532", {}, kCookie, {}, kPhone, Verdict::Allowed},
        {"its mDNS name", false, "SHACK.local:8532", {}, kCookie, {}, kPhone, Verdict::Allowed},
        {"the wildcard is no name", false, "0.0.0.0:8532", {}, kCookie, {}, kPhone, Verdict::ForeignHost},
        {"a rebound name", false, "evil.example:8532", {}, kCookie, {}, kPhone, Verdict::ForeignHost},
        {"another machine's address", false, "192.168.1.77:8532", {}, kCookie, {}, kPhone, Verdict::ForeignHost},
        {"no token", false, "192.168.1.10:8532", {}, "", {}, kPhone, Verdict::TokenNeeded},
        {"a wrong cookie", false, "192.168.1.10:8532", {}, "tovirel=SecretToken-0123456789abcdefghiJ", {}, kPhone,
         Verdict::TokenNeeded},
        {"an empty cookie", false, "192.168.1.10:8532", {}, "tovirel=", {}, kPhone, Verdict::TokenNeeded},
        {"the token in the address", false, "192.168.1.10:8532", {}, "", kToken, kPhone, Verdict::TokenTaken},
        {"a wrong token in the address", false, "192.168.1.10:8532", {}, "", "nope", kPhone, Verdict::TokenNeeded},
        {"a tap with the cookie", true, "shack.local:8532", "http://shack.local:8532", kCookie, {}, kPhone,
         Verdict::Allowed},
        {"a tap without the cookie", true, "shack.local:8532", "http://shack.local:8532", "", {}, kPhone,
         Verdict::TokenNeeded},
        {"a cross-site tap with the cookie", true, "shack.local:8532", "http://evil.example", kCookie, {}, kPhone,
         Verdict::ForeignOrigin},
        {"loopback needs no token", false, "localhost:8532", {}, "", {}, kIpv4Loopback, Verdict::Allowed},
    });
    const ListenHost named{kLan, std::nullopt};
    judgeAll(named, {
        {"the named address", false, "192.168.1.10:8532", {}, kCookie, {}, kPhone, Verdict::Allowed},
        {"no token", false, "192.168.1.10:8532", {}, "", {}, kPhone, Verdict::TokenNeeded},
    });
}

TEST(AccessRules, WithoutATokenFileNothingFromAfarPasses) {
    FakeNames names;
    FakeToken token;
    token.value.reset();
    const AccessRules rules(ListenHost{IpAddress{}, std::nullopt}, 8532, names, token);
    EXPECT_EQ(rules.judge({false, "192.168.1.10:8532", {}, "tovirel=", "", {kPhone, 1}}), Verdict::TokenNeeded);
}

TEST(AccessRules, TheCookieIsHttpOnlyStrictAndKeptUntilRenewed) {
    EXPECT_EQ(tokenCookie("SecretToken-0123456789abcdefghij"),
              "tovirel=SecretToken-0123456789abcdefghij; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict");
}

TEST(PageAddresses, LoopbackPlainBeyondItWithTheTokenForEachOwnAddress) {
    const std::vector<IpAddress> addresses{net::kIpv4Loopback, kLan,
                                           IpAddress{IpAddress::Family::Ipv4, {169, 254, 3, 4}},
                                           *net::ipv6From("2001:db8::7"), *net::ipv6From("fe80::1")};
    EXPECT_EQ(pageAddresses(ListenHost{}, 8532, addresses, "shack.local", "T"),
              std::vector<std::string>{"http://127.0.0.1:8532/"});
    EXPECT_EQ(pageAddresses(ListenHost{kLan, std::nullopt}, 8532, addresses, "shack.local", "T"),
              std::vector<std::string>{"http://192.168.1.10:8532/?token=T"});
    EXPECT_EQ(pageAddresses(ListenHost{IpAddress{}, std::nullopt}, 8532, addresses, "shack.local", "T"),
              (std::vector<std::string>{"http://192.168.1.10:8532/?token=T", "http://shack.local:8532/?token=T"}));
    const IpAddress anyIpv6{IpAddress::Family::Ipv6, {}};
    EXPECT_EQ(pageAddresses(ListenHost{anyIpv6, std::nullopt}, 8532, addresses, "", "T"),
              std::vector<std::string>{"http://[2001:db8::7]:8532/?token=T"});
}

}  // namespace
}  // namespace tovirel::web
