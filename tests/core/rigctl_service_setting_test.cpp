#include "rigctl/service_setting.h"

#include <gtest/gtest.h>

namespace tovirel::rigctl {
namespace {

TEST(ServiceSetting, PortOnLoopbackAnAddressOnlyWhenNamedAndAnythingElseIsOffWithAProblem) {
    struct Case {
        std::optional<std::string_view> text;
        bool enabled;
        const char* address;
        std::uint16_t port;
        bool problem;
    };
    const Case cases[] = {
        {std::nullopt, false, "127.0.0.1", 4532, false},
        {"", false, "127.0.0.1", 4532, false},
        {"0", false, "127.0.0.1", 0, false},
        {"4532", true, "127.0.0.1", 4532, false},
        {"65535", true, "127.0.0.1", 65535, false},
        {"0.0.0.0:4533", true, "0.0.0.0", 4533, false},
        {"192.168.1.10:4532", true, "192.168.1.10", 4532, false},
        {"65536", false, "127.0.0.1", 4532, true},
        {"-1", false, "127.0.0.1", 4532, true},
        {"45 32", false, "127.0.0.1", 4532, true},
        {"on", false, "127.0.0.1", 4532, true},
        {"localhost:4532", false, "127.0.0.1", 4532, true},
        {"256.1.1.1:4532", false, "127.0.0.1", 4532, true},
        {"1.2.3:4532", false, "127.0.0.1", 4532, true},
        {"1.2.3.4:", false, "127.0.0.1", 4532, true},
        {":4532", false, "127.0.0.1", 4532, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("(absent)")));
        const ServiceSetting setting = serviceSettingFrom(c.text);
        EXPECT_EQ(setting.enabled, c.enabled);
        EXPECT_EQ(setting.address, c.address);
        EXPECT_EQ(setting.port, c.port);
        EXPECT_EQ(!setting.problem.empty(), c.problem) << setting.problem;
    }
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
    const std::string expected = ": expected a port number (4532) or an address and port (192.168.1.10:4532)";
    struct Case {
        std::optional<RigctlOption> option;
        std::optional<std::string> key;
        std::string problem;
    };
    const Case cases[] = {
        {RigctlOption{"abc", "--rigctl=abc"}, "4532", "--rigctl=abc" + expected},
        {RigctlOption{"abc", "--rigctl abc"}, std::nullopt, "--rigctl abc" + expected},
        {RigctlOption{"localhost:4532", "--rigctl=localhost:4532"}, "abc", "--rigctl=localhost:4532" + expected},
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
    EXPECT_EQ(setting.address, "127.0.0.1");
    EXPECT_EQ(setting.port, 4533);
    EXPECT_FALSE(chosenServiceSetting(RigctlOption{"0", "--rigctl=0"}, "4540").enabled);
    EXPECT_EQ(chosenServiceSetting(std::nullopt, "4540").port, 4540);
}

}  // namespace
}  // namespace tovirel::rigctl
