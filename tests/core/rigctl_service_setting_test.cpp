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

}  // namespace
}  // namespace tovirel::rigctl
