#include "rigctl/service_setting.h"

#include <gtest/gtest.h>

namespace tovirel::rigctl {
namespace {

net::IpAddress ipv6(std::initializer_list<std::uint16_t> groups) {
    net::IpAddress address{net::IpAddress::Family::Ipv6, {}};
    std::size_t at = 0;
    for (std::uint16_t group : groups) {
        address.bytes[at++] = static_cast<std::uint8_t>(group >> 8);
        address.bytes[at++] = static_cast<std::uint8_t>(group & 0xFF);
    }
    return address;
}

TEST(ServiceSetting, PortOnLoopbackAnAddressOnlyWhenNamedAndAnythingElseIsOffWithAProblem) {
    const net::ListenHost loopback;
    const net::ListenHost localhost{net::kIpv4Loopback, net::kIpv6Loopback};
    struct Case {
        std::optional<std::string_view> text;
        bool enabled;
        net::ListenHost host;
        std::uint16_t port;
        bool problem;
    };
    const Case cases[] = {
        {std::nullopt, false, loopback, 0, false},
        {"", false, loopback, 0, false},
        {"0", false, loopback, 0, false},
        {"4532", true, loopback, 4532, false},
        {"65535", true, loopback, 65535, false},
        {"0.0.0.0:4533", true, {net::IpAddress{}, std::nullopt}, 4533, false},
        {"192.168.1.10:4532", true, {{net::IpAddress::Family::Ipv4, {192, 168, 1, 10}}, std::nullopt}, 4532, false},
        {"127.000.000.001:4532", true, loopback, 4532, false},
        {"localhost:4532", true, localhost, 4532, false},
        {"LocalHost:4533", true, localhost, 4533, false},
        {"[::1]:4532", true, {net::kIpv6Loopback, std::nullopt}, 4532, false},
        {"[::]:4532", true, {ipv6({}), std::nullopt}, 4532, false},
        {"[2001:DB8:0:0:0:0:0:7]:4532", true, {ipv6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 7}), std::nullopt}, 4532, false},
        {"[::1]:0", false, {net::kIpv6Loopback, std::nullopt}, 0, false},
        {"65536", false, loopback, 0, true},
        {"-1", false, loopback, 0, true},
        {"45 32", false, loopback, 0, true},
        {"on", false, loopback, 0, true},
        {"localhost", false, loopback, 0, true},
        {"localhost.:4532", false, loopback, 0, true},
        {"example.org:4532", false, loopback, 0, true},
        {"256.1.1.1:4532", false, loopback, 0, true},
        {"1.2.3:4532", false, loopback, 0, true},
        {"1.2.3.4:", false, loopback, 0, true},
        {":4532", false, loopback, 0, true},
        {"::1:4532", false, loopback, 0, true},
        {"[::1]", false, loopback, 0, true},
        {"[::1]:", false, loopback, 0, true},
        {"[]:4532", false, loopback, 0, true},
        {"[127.0.0.1]:4532", false, loopback, 0, true},
        {"[fe80::1%eth0]:4532", false, loopback, 0, true},
        {"[::1:4532", false, loopback, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("(absent)")));
        const net::ListenSetting setting = serviceSettingFrom(c.text);
        EXPECT_EQ(setting.enabled, c.enabled);
        EXPECT_EQ(setting.host, c.host) << setting.host.text();
        EXPECT_EQ(setting.port, c.port);
        EXPECT_EQ(!setting.problem.empty(), c.problem) << setting.problem;
    }
}

TEST(ServiceSetting, ThePlaceIsTheHostAsMessagesNameItAndThePort) {
    EXPECT_EQ(net::listenPlace(net::ListenHost{}, 4532), "127.0.0.1:4532");
    EXPECT_EQ(net::listenPlace(serviceSettingFrom("[0:0::1]:4533").host, 4533), "[::1]:4533");
    EXPECT_EQ(net::listenPlace(serviceSettingFrom("LOCALHOST:4534").host, 4534), "localhost:4534");
    const std::pair<std::string_view, std::string_view> hosts[] = {
        {"0.0.0.0:1", "0.0.0.0"},
        {"192.168.001.10:1", "192.168.1.10"},
        {"[::]:1", "[::]"},
        {"[2001:DB8:0:0:0:0:0:7]:1", "[2001:db8::7]"},
    };
    for (const auto& [setting, shown] : hosts) EXPECT_EQ(serviceSettingFrom(setting).host.text(), shown) << setting;
}

TEST(ServiceSetting, ACommandThatServesTakesTheDefaultPlaceForAServiceTurnedOff) {
    const net::ListenSetting off = serviceSettingFrom("[::1]:0");
    const net::ListenSetting served = net::enabledAtDefault(off, 8532);
    EXPECT_TRUE(served.enabled);
    EXPECT_EQ(served.host, net::ListenHost{});
    EXPECT_EQ(served.port, 8532);
    const net::ListenSetting elsewhere = serviceSettingFrom("[::1]:4533");
    const net::ListenSetting kept = net::enabledAtDefault(elsewhere, 8532);
    EXPECT_EQ(kept.host, elsewhere.host);
    EXPECT_EQ(kept.port, 4533);
}

TEST(ServiceSetting, TheOptionIsTakenWithItsValueAfterAnEqualsSignOrASpaceButNeverAnotherOption) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::size_t at;
        std::optional<net::ListenOption> option;  // none: not the option
        std::size_t last;
    };
    const Case cases[] = {
        {{"--rigctl"}, 0, net::ListenOption{"4532", "--rigctl"}, 0},
        {{"--rigctl=45557"}, 0, net::ListenOption{"45557", "--rigctl=45557"}, 0},
        {{"--rigctl", "45557"}, 0, net::ListenOption{"45557", "--rigctl 45557"}, 1},
        {{"--rigctl", "0.0.0.0:4533", "--port", "ttyS0"}, 0, net::ListenOption{"0.0.0.0:4533", "--rigctl 0.0.0.0:4533"}, 1},
        {{"--rigctl", "[::]:4533"}, 0, net::ListenOption{"[::]:4533", "--rigctl [::]:4533"}, 1},
        {{"--rigctl=localhost:4533"}, 0, net::ListenOption{"localhost:4533", "--rigctl=localhost:4533"}, 0},
        {{"--rigctl", "--port", "ttyS0"}, 0, net::ListenOption{"4532", "--rigctl"}, 0},
        {{"--rigctl", "--port=ttyS0"}, 0, net::ListenOption{"4532", "--rigctl"}, 0},
        {{"--rigctl", "-1"}, 0, net::ListenOption{"4532", "--rigctl"}, 0},
        {{"--rigctl=", "45557"}, 0, net::ListenOption{"", "--rigctl="}, 0},
        {{"--port", "ttyS0", "--rigctl", "abc"}, 2, net::ListenOption{"abc", "--rigctl abc"}, 3},
        {{"--rigctl45557"}, 0, std::nullopt, 0},
        {{"--port", "--rigctl"}, 0, std::nullopt, 0},
        {{"-rigctl", "45557"}, 0, std::nullopt, 0},
        {{"rigctl"}, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::size_t at = c.at;
        std::optional<net::ListenOption> option;
        EXPECT_EQ(takeRigctlOption(c.args, at, option), c.option.has_value());
        EXPECT_EQ(option, c.option);
        EXPECT_EQ(at, c.option ? c.last : c.at);
    }
}

TEST(ServiceSetting, AProblemNamesWhatTheUserWroteTheOptionAsTypedOrTheKey) {
    const std::string expected =
        ": expected a port number (4532) or an address and port (192.168.1.10:4532, [::1]:4532, localhost:4532)";
    struct Case {
        std::optional<net::ListenOption> option;
        std::optional<std::string> key;
        std::string problem;
    };
    const Case cases[] = {
        {net::ListenOption{"abc", "--rigctl=abc"}, "4532", "--rigctl=abc" + expected},
        {net::ListenOption{"abc", "--rigctl abc"}, std::nullopt, "--rigctl abc" + expected},
        {net::ListenOption{"::1:4532", "--rigctl=::1:4532"}, "abc", "--rigctl=::1:4532" + expected},
        {net::ListenOption{"[::1]:4532", "--rigctl [::1]:4532"}, "abc", ""},
        {std::nullopt, "abc", "Rigctl=abc" + expected},
        {net::ListenOption{"4533", "--rigctl 4533"}, "abc", ""},
        {std::nullopt, "4533", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(chosenServiceSetting({c.option, std::nullopt}, {c.key, std::nullopt}).problem, c.problem);
    }
    EXPECT_EQ(serviceSettingFrom("on").problem, "Rigctl=on" + expected);
}

TEST(ServiceSetting, TheOptionWinsOverTheKeyForThisRun) {
    const net::ListenSetting setting =
        chosenServiceSetting({net::ListenOption{"4533", "--rigctl 4533"}, std::nullopt}, {"0.0.0.0:4540", std::nullopt});
    EXPECT_TRUE(setting.enabled);
    EXPECT_EQ(setting.host, net::ListenHost{});
    EXPECT_EQ(setting.port, 4533);
    EXPECT_FALSE(chosenServiceSetting({net::ListenOption{"0", "--rigctl=0"}, std::nullopt}, {"4540", std::nullopt}).enabled);
    EXPECT_EQ(chosenServiceSetting({}, {"4540", std::nullopt}).port, 4540);
}

TEST(ServiceSetting, TheAllowOptionIsTakenWithItsValueAfterAnEqualsSignOrASpaceBesideTheListenOne) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::optional<ServiceOptions> options;  // none: not an option of the service
        std::size_t last;
    };
    const Case cases[] = {
        {{"--rigctl-allow=10.0.0.0/8"}, ServiceOptions{std::nullopt, net::ListenOption{"10.0.0.0/8", "--rigctl-allow=10.0.0.0/8"}}, 0},
        {{"--rigctl-allow", "10.0.0.0/8, ::1"},
         ServiceOptions{std::nullopt, net::ListenOption{"10.0.0.0/8, ::1", "--rigctl-allow 10.0.0.0/8, ::1"}}, 1},
        {{"--rigctl-allow="}, ServiceOptions{std::nullopt, net::ListenOption{"", "--rigctl-allow="}}, 0},
        {{"--rigctl=0.0.0.0:4533"}, ServiceOptions{net::ListenOption{"0.0.0.0:4533", "--rigctl=0.0.0.0:4533"}, std::nullopt}, 0},
        {{"--rigctl", "--rigctl-allow=::1"}, ServiceOptions{net::ListenOption{"4532", "--rigctl"}, std::nullopt}, 0},
        {{"--rigctl-allow"}, std::nullopt, 0},
        {{"--rigctl-allow", "--port", "ttyS0"}, std::nullopt, 0},
        {{"--rigctl-allowed=10.0.0.7"}, std::nullopt, 0},
        {{"--rigctl-allow10.0.0.7"}, std::nullopt, 0},
        {{"--port", "--rigctl-allow"}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::size_t at = 0;
        ServiceOptions options;
        EXPECT_EQ(takeServiceOption(c.args, at, options), c.options.has_value());
        EXPECT_EQ(options, c.options.value_or(ServiceOptions{}));
        EXPECT_EQ(at, c.last);
    }
}

TEST(ServiceSetting, TheAllowListComesFromTheOptionOverTheKeyAndABadOneKeepsTheServiceOff) {
    const std::string notUnderstood = "is not an address or a range of addresses (10.0.0.7, 192.168.1.0/24, fd00::/8)";
    struct Case {
        std::optional<net::ListenOption> option;
        std::optional<std::string> key;
        std::optional<std::vector<std::string>> ranges;  // none: no list
        std::string problem;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, "192.168.1.0/24 fd00::/8", std::vector<std::string>{"192.168.1.0/24", "fd00::/8"}, ""},
        {net::ListenOption{"10.0.0.7", "--rigctl-allow=10.0.0.7"}, "bad", std::vector<std::string>{"10.0.0.7/32"}, ""},
        {std::nullopt, "", std::nullopt, ""},
        {std::nullopt, " , ", std::nullopt, ""},
        {net::ListenOption{"", "--rigctl-allow="}, "10.0.0.0/8", std::nullopt, ""},
        {std::nullopt, "10.0.0.0/8, 10.0.0.0/33", std::nullopt,
         "RigctlAllow=10.0.0.0/8, 10.0.0.0/33: \"10.0.0.0/33\" " + notUnderstood},
        {net::ListenOption{"example.org", "--rigctl-allow example.org"}, "10.0.0.0/8", std::nullopt,
         "--rigctl-allow example.org: \"example.org\" " + notUnderstood},
        {net::ListenOption{"10.0.0.7/8", "--rigctl-allow=10.0.0.7/8"}, std::nullopt, std::nullopt,
         "--rigctl-allow=10.0.0.7/8: \"10.0.0.7/8\" names a range by an address inside it; a range is written from "
         "its first address: 10.0.0.0/8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value_or("(no key)"));
        const net::ListenSetting setting = chosenServiceSetting({std::nullopt, c.option}, {"0.0.0.0:4532", c.key});
        EXPECT_EQ(setting.problem, c.problem);
        EXPECT_EQ(setting.enabled, c.problem.empty());
        if (!c.problem.empty()) continue;
        ASSERT_EQ(setting.allowed.ranges.has_value(), c.ranges.has_value());
        if (!c.ranges) continue;
        std::vector<std::string> texts;
        for (const net::AddressRange& range : *setting.allowed.ranges) texts.push_back(net::rangeText(range));
        EXPECT_EQ(texts, *c.ranges);
    }
    EXPECT_EQ(chosenServiceSetting({}, {"abc", "bad"}).problem, serviceSettingFrom("abc").problem)
        << "the address is told first";
    EXPECT_EQ(chosenServiceSetting({}, {"0", "bad"}).problem, "RigctlAllow=bad: \"bad\" " + notUnderstood)
        << "told even while the key keeps the service off";
}

// Its words, Linux only, are checked where serve and the window say them.
TEST(ServiceSetting, AServiceBeyondLoopbackWithoutAnAllowListWarnsThatAnyoneMayTune) {
    struct Case {
        const char* listen;
        std::optional<std::string> allow;
        bool warned;
    };
    const Case cases[] = {
        {"4532", std::nullopt, false},
        {"127.0.0.2:4532", std::nullopt, false},
        {"localhost:4532", std::nullopt, false},
        {"[::1]:4532", std::nullopt, false},
        {"0.0.0.0:4532", std::nullopt, true},
        {"0.0.0.0:4532", "", true},
        {"[::]:4532", std::nullopt, true},
        {"192.168.1.10:4532", std::nullopt, true},
        {"[fd00::10]:4532", std::nullopt, true},
        {"0.0.0.0:4532", "192.168.1.0/24", false},
        {"[::]:4532", "fd00::/8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listen);
        const net::ListenSetting setting = chosenServiceSetting({}, {c.listen, c.allow});
        ASSERT_EQ(setting.problem, "");
        EXPECT_EQ(setting.host.beyondLoopback(), c.warned || c.allow.value_or("") != "");
        EXPECT_EQ(openToAnyoneWarning(setting, 4532).has_value(), c.warned);
    }
}

}  // namespace
}  // namespace tovirel::rigctl
