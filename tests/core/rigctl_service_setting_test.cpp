#include "rigctl/service_setting.h"

#include <gtest/gtest.h>

namespace tovirel::rigctl {
namespace {

IpAddress ipv6(std::initializer_list<std::uint16_t> groups) {
    IpAddress address{IpAddress::Family::Ipv6, {}};
    std::size_t at = 0;
    for (std::uint16_t group : groups) {
        address.bytes[at++] = static_cast<std::uint8_t>(group >> 8);
        address.bytes[at++] = static_cast<std::uint8_t>(group & 0xFF);
    }
    return address;
}

TEST(ServiceSetting, PortOnLoopbackAnAddressOnlyWhenNamedAndAnythingElseIsOffWithAProblem) {
    const ListenHost loopback;
    const ListenHost localhost{kIpv4Loopback, kIpv6Loopback, "localhost"};
    struct Case {
        std::optional<std::string_view> text;
        bool enabled;
        ListenHost host;
        std::uint16_t port;
        bool problem;
    };
    const Case cases[] = {
        {std::nullopt, false, loopback, 4532, false},
        {"", false, loopback, 4532, false},
        {"0", false, loopback, 0, false},
        {"4532", true, loopback, 4532, false},
        {"65535", true, loopback, 65535, false},
        {"0.0.0.0:4533", true, {IpAddress{}, std::nullopt, "0.0.0.0"}, 4533, false},
        {"192.168.1.10:4532", true, {{IpAddress::Family::Ipv4, {192, 168, 1, 10}}, std::nullopt, "192.168.1.10"}, 4532, false},
        {"127.000.000.001:4532", true, loopback, 4532, false},
        {"localhost:4532", true, localhost, 4532, false},
        {"LocalHost:4533", true, localhost, 4533, false},
        {"[::1]:4532", true, {kIpv6Loopback, std::nullopt, "[::1]"}, 4532, false},
        {"[::]:4532", true, {ipv6({}), std::nullopt, "[::]"}, 4532, false},
        {"[2001:DB8:0:0:0:0:0:7]:4532", true, {ipv6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 7}), std::nullopt, "[2001:db8::7]"}, 4532, false},
        {"[::1]:0", false, {kIpv6Loopback, std::nullopt, "[::1]"}, 0, false},
        {"65536", false, loopback, 4532, true},
        {"-1", false, loopback, 4532, true},
        {"45 32", false, loopback, 4532, true},
        {"on", false, loopback, 4532, true},
        {"localhost", false, loopback, 4532, true},
        {"localhost.:4532", false, loopback, 4532, true},
        {"example.org:4532", false, loopback, 4532, true},
        {"256.1.1.1:4532", false, loopback, 4532, true},
        {"1.2.3:4532", false, loopback, 4532, true},
        {"1.2.3.4:", false, loopback, 4532, true},
        {":4532", false, loopback, 4532, true},
        {"::1:4532", false, loopback, 4532, true},
        {"[::1]", false, loopback, 4532, true},
        {"[::1]:", false, loopback, 4532, true},
        {"[]:4532", false, loopback, 4532, true},
        {"[127.0.0.1]:4532", false, loopback, 4532, true},
        {"[fe80::1%eth0]:4532", false, loopback, 4532, true},
        {"[::1:4532", false, loopback, 4532, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("(absent)")));
        const ServiceSetting setting = serviceSettingFrom(c.text);
        EXPECT_EQ(setting.enabled, c.enabled);
        EXPECT_EQ(setting.host, c.host) << setting.host.text;
        EXPECT_EQ(setting.port, c.port);
        EXPECT_EQ(!setting.problem.empty(), c.problem) << setting.problem;
    }
}

TEST(ServiceSetting, ThePlaceIsTheHostAsMessagesNameItAndThePort) {
    EXPECT_EQ(listenPlace(ListenHost{}, 4532), "127.0.0.1:4532");
    EXPECT_EQ(listenPlace(serviceSettingFrom("[0:0::1]:4533").host, 4533), "[::1]:4533");
    EXPECT_EQ(listenPlace(serviceSettingFrom("LOCALHOST:4534").host, 4534), "localhost:4534");
}

TEST(ServiceSetting, TheOptionIsTakenWithItsValueAfterAnEqualsSignOrASpaceButNeverAnotherOption) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::size_t at;
        std::optional<RigctlOption> option;  // none: not the option
        std::size_t last;
    };
    const Case cases[] = {
        {{"--rigctl"}, 0, RigctlOption{"4532", "--rigctl"}, 0},
        {{"--rigctl=45557"}, 0, RigctlOption{"45557", "--rigctl=45557"}, 0},
        {{"--rigctl", "45557"}, 0, RigctlOption{"45557", "--rigctl 45557"}, 1},
        {{"--rigctl", "0.0.0.0:4533", "--port", "ttyS0"}, 0, RigctlOption{"0.0.0.0:4533", "--rigctl 0.0.0.0:4533"}, 1},
        {{"--rigctl", "[::]:4533"}, 0, RigctlOption{"[::]:4533", "--rigctl [::]:4533"}, 1},
        {{"--rigctl=localhost:4533"}, 0, RigctlOption{"localhost:4533", "--rigctl=localhost:4533"}, 0},
        {{"--rigctl", "--port", "ttyS0"}, 0, RigctlOption{"4532", "--rigctl"}, 0},
        {{"--rigctl", "--port=ttyS0"}, 0, RigctlOption{"4532", "--rigctl"}, 0},
        {{"--rigctl", "-1"}, 0, RigctlOption{"4532", "--rigctl"}, 0},
        {{"--rigctl=", "45557"}, 0, RigctlOption{"", "--rigctl="}, 0},
        {{"--port", "ttyS0", "--rigctl", "abc"}, 2, RigctlOption{"abc", "--rigctl abc"}, 3},
        {{"--rigctl45557"}, 0, std::nullopt, 0},
        {{"--port", "--rigctl"}, 0, std::nullopt, 0},
        {{"-rigctl", "45557"}, 0, std::nullopt, 0},
        {{"rigctl"}, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::size_t at = c.at;
        std::optional<RigctlOption> option;
        EXPECT_EQ(takeRigctlOption(c.args, at, option), c.option.has_value());
        EXPECT_EQ(option, c.option);
        EXPECT_EQ(at, c.option ? c.last : c.at);
    }
}

TEST(ServiceSetting, AProblemNamesWhatTheUserWroteTheOptionAsTypedOrTheKey) {
    const std::string expected =
        ": expected a port number (4532) or an address and port (192.168.1.10:4532, [::1]:4532, localhost:4532)";
    struct Case {
        std::optional<RigctlOption> option;
        std::optional<std::string> key;
        std::string problem;
    };
    const Case cases[] = {
        {RigctlOption{"abc", "--rigctl=abc"}, "4532", "--rigctl=abc" + expected},
        {RigctlOption{"abc", "--rigctl abc"}, std::nullopt, "--rigctl abc" + expected},
        {RigctlOption{"::1:4532", "--rigctl=::1:4532"}, "abc", "--rigctl=::1:4532" + expected},
        {RigctlOption{"[::1]:4532", "--rigctl [::1]:4532"}, "abc", ""},
        {std::nullopt, "abc", "Rigctl=abc" + expected},
        {RigctlOption{"4533", "--rigctl 4533"}, "abc", ""},
        {std::nullopt, "4533", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(chosenServiceSetting(c.option, c.key).problem, c.problem);
    }
    EXPECT_EQ(serviceSettingFrom("on").problem, "Rigctl=on" + expected);
}

TEST(ServiceSetting, TheOptionWinsOverTheKeyForThisRun) {
    const ServiceSetting setting = chosenServiceSetting(RigctlOption{"4533", "--rigctl 4533"}, "0.0.0.0:4540");
    EXPECT_TRUE(setting.enabled);
    EXPECT_EQ(setting.host, ListenHost{});
    EXPECT_EQ(setting.port, 4533);
    EXPECT_FALSE(chosenServiceSetting(RigctlOption{"0", "--rigctl=0"}, "4540").enabled);
    EXPECT_EQ(chosenServiceSetting(std::nullopt, "4540").port, 4540);
}

}  // namespace
}  // namespace tovirel::rigctl
