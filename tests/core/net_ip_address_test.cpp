#include "net/ip_address.h"

#include <gtest/gtest.h>

namespace tovirel::net {
namespace {

TEST(IpAddress, Ipv4IsFourDecimalPartsInDots) {
    struct Case {
        const char* text;
        std::optional<std::array<std::uint8_t, 4>> bytes;
    };
    // Parts are decimal even with leading zeros, so "010" is 10 and not octal 8. Three digits are
    // the most a part may have: "0004" is refused although its value would fit. Blanks are not
    // trimmed.
    const Case cases[] = {
        {"127.0.0.1", std::array<std::uint8_t, 4>{127, 0, 0, 1}},
        {"0.0.0.0", std::array<std::uint8_t, 4>{0, 0, 0, 0}},
        {"255.255.255.255", std::array<std::uint8_t, 4>{255, 255, 255, 255}},
        {"192.168.001.010", std::array<std::uint8_t, 4>{192, 168, 1, 10}},
        {"256.0.0.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {"1.2.3.-4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"localhost", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = ipv4From(c.text);
        ASSERT_EQ(address.has_value(), c.bytes.has_value());
        // The assertion above has already matched this refusal with an expected one, and an empty
        // optional must not be dereferenced below.
        if (!address) continue;
        EXPECT_EQ(address->family, IpAddress::Family::Ipv4);
        EXPECT_EQ(address->size(), 4u);
        EXPECT_TRUE(std::equal(c.bytes->begin(), c.bytes->end(), address->bytes.begin()));
        EXPECT_EQ(ipv4From(addressText(*address)), address) << "read back";
    }
}

// Each accepted text with the one RFC 5952 writes for it.
TEST(IpAddress, Ipv6IsReadInEveryFormAndWrittenInTheShortestOne) {
    struct Case {
        const char* text;
        const char* written;  // none: refused
    };
    const Case cases[] = {
        {"::1", "::1"},
        {"::", "::"},
        {"0:0:0:0:0:0:0:1", "::1"},
        {"2001:DB8:0:0:0:0:0:7", "2001:db8::7"},
        {"2001:0db8:0000:0000:0001:0000:0000:0001", "2001:db8::1:0:0:1"},
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},
        {"1::", "1::"},
        {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
        {"fe80::abcd:ef01", "fe80::abcd:ef01"},
        {"::ffff:192.0.2.1", "::ffff:c000:201"},
        {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
        {"", nullptr},
        {":", nullptr},
        {":::", nullptr},
        {":::1", nullptr},
        {"1::2::3", nullptr},
        {"1:2:3:4:5:6:7:8:9", nullptr},
        {"1:2:3:4:5:6:7:8::", nullptr},
        {"1:2:3:4:5:6:7", nullptr},
        {"1:", nullptr},
        {":1", nullptr},
        {"12345::", nullptr},
        {"g::", nullptr},
        {"1:2:3:4:5:6:7:1.2.3.4", nullptr},
        {"::1.2.3.4:1", nullptr},
        {"::256.0.0.1", nullptr},
        {"fe80::1%eth0", nullptr},
        {"[::1]", nullptr},
        {"127.0.0.1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = ipv6From(c.text);
        ASSERT_EQ(address.has_value(), c.written != nullptr);
        if (!address) continue;
        EXPECT_EQ(address->family, IpAddress::Family::Ipv6);
        EXPECT_EQ(addressText(*address), c.written);
        EXPECT_EQ(ipv6From(addressText(*address)), address) << "read back";
    }
    // Ties the loopback constants to what the parsers return, so that a parsed address can be
    // compared with them directly.
    EXPECT_EQ(ipv6From("::1"), kIpv6Loopback);
    EXPECT_EQ(ipv4From("127.0.0.1"), kIpv4Loopback);
    EXPECT_EQ(addressText(*ipv4From("192.168.001.010")), "192.168.1.10");
}

TEST(IpAddress, APeerIsItsAddressAndPortWithIpv6InBrackets) {
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    EXPECT_EQ((PeerAddress{kIpv4Loopback, 50312}.text()), "127.0.0.1:50312");
    EXPECT_EQ((PeerAddress{kIpv6Loopback, 50312}.text()), "[::1]:50312");
    EXPECT_EQ(endpointText(*ipv6From("2001:db8::7"), 0), "[2001:db8::7]:0");
    EXPECT_EQ(portFrom("65535"), 65535);
    EXPECT_EQ(portFrom("0"), 0);
    // The length is limited as well as the value: "000001" is refused although it would be port 1.
    for (const char* refused : {"65536", "", "-1", "+1", "1 ", "000001", "4532a"}) {
        EXPECT_EQ(portFrom(refused), std::nullopt) << refused;
    }
}

}  // namespace
}  // namespace tovirel::net
