#include "web/web_setting.h"

#include <gtest/gtest.h>

#include "tests/support/pinned_language.h"

namespace tovirel::web {
namespace {

TEST(WebSetting, TheKeyAndTheOptionAsTheFrequencyServiceReadsThem) {
    testing_support::PinnedLanguage english(i18n::Language::en);
    EXPECT_FALSE(webSettingFrom(std::nullopt).enabled);
    EXPECT_FALSE(webSettingFrom("0").enabled);
    const net::ListenSetting port = webSettingFrom("8533");
    EXPECT_TRUE(port.enabled);
    EXPECT_EQ(port.host, net::ListenHost{});
    EXPECT_EQ(port.port, 8533);
    const net::ListenSetting wildcard = webSettingFrom("0.0.0.0:8532");
    EXPECT_TRUE(wildcard.host.beyondLoopback());
    EXPECT_FALSE(webSettingFrom("localhost:8532").host.beyondLoopback());
    EXPECT_FALSE(webSettingFrom("[::1]:8532").host.beyondLoopback());
    EXPECT_EQ(webSettingFrom("phone").problem,
              "Web=phone: expected a port number (8532) or an address and port (192.168.1.10:8532, [::1]:8532, "
              "localhost:8532)");
}

TEST(WebSetting, TheOptionAloneIsTheDefaultPlaceAndWinsOverTheKey) {
    const std::vector<std::string> args{"--web", "--rigctl", "--web=0.0.0.0:9000", "--web", "9001"};
    std::optional<net::ListenOption> option;
    std::size_t at = 0;
    ASSERT_TRUE(takeWebOption(args, at, option));
    EXPECT_EQ(option, (net::ListenOption{"8532", "--web"}));
    at = 1;
    EXPECT_FALSE(takeWebOption(args, at, option));
    at = 2;
    ASSERT_TRUE(takeWebOption(args, at, option));
    EXPECT_EQ(chosenWebSetting(option, std::string("0")).port, 9000);
    at = 3;
    ASSERT_TRUE(takeWebOption(args, at, option));
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(option, (net::ListenOption{"9001", "--web 9001"}));
    EXPECT_FALSE(chosenWebSetting(std::nullopt, std::string("0")).enabled);
    const std::vector<std::string> lookalike{"--website"};
    at = 0;
    EXPECT_FALSE(takeWebOption(lookalike, at, option));
}

}  // namespace
}  // namespace tovirel::web
