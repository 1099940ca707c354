/*
 * Checks how a text becomes a list of address ranges and which peers that list then lets in. Texts
 * go through readAllowList, whose result carries the ranges, the first entry it refused and, where
 * one can be told, the range that was meant. Ranges are compared as rangeText writes them, so the
 * expectations pin the written form as well as the value. The admission test puts the ranges read
 * from a text into an AllowList, which covers reading and matching together. The last test looks
 * at isLoopback on its own.
 */
#include "net/allow_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovirel::net {
namespace {

// Keeps the order of the ranges, so comparing the result also checks that entries come out in the
// order they were written.
std::vector<std::string> rangeTexts(const std::vector<AddressRange>& ranges) {
    std::vector<std::string> texts;
    for (const AddressRange& range : ranges) texts.push_back(rangeText(range));
    return texts;
}

IpAddress address(std::string_view text) {
    const auto address = text.find(':') == std::string_view::npos ? ipv4From(text) : ipv6From(text);
    EXPECT_TRUE(address.has_value()) << text;
    // EXPECT_TRUE records the failure but does not leave the function, so a default address is
    // returned where dereferencing an empty optional would be undefined.
    return address.value_or(IpAddress{});
}

TEST(AllowList, EntriesAreAddressesAndRangesSeparatedByCommasOrSpaces) {
    using Texts = std::vector<std::string>;
    struct Case {
        const char* text;
        Texts ranges;
    };
    // A range inside ::ffff:0:0/96 comes out as IPv4 with 96 taken off its prefix length: /104
    // becomes /8 and /96 becomes /0. "::fffe:0:0/96" lies just outside that block and stays IPv6.
    // A bare address gets the full length of its family, /32 or /128.
    const Case cases[] = {
        {"10.0.0.7", {"10.0.0.7/32"}},
        {"192.168.1.0/24, fd00::/8, 10.0.0.7", {"192.168.1.0/24", "fd00::/8", "10.0.0.7/32"}},
        {"192.168.1.0/24,fd00::/8 10.0.0.7\t::1", {"192.168.1.0/24", "fd00::/8", "10.0.0.7/32", "::1/128"}},
        {" ,, 10.0.0.7 , ", {"10.0.0.7/32"}},
        {"", {}},
        {" , ", {}},
        {"0.0.0.0/0", {"0.0.0.0/0"}},
        {"::/0", {"::/0"}},
        {"10.0.0.7/32", {"10.0.0.7/32"}},
        {"2001:DB8::7/128", {"2001:db8::7/128"}},
        {"192.168.001.000/024", {"192.168.1.0/24"}},
        {"::ffff:10.0.0.7", {"10.0.0.7/32"}},
        {"::ffff:10.0.0.0/104", {"10.0.0.0/8"}},
        {"::ffff:0:0/96", {"0.0.0.0/0"}},
        {"::fffe:0:0/96", {"::fffe:0:0/96"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AllowListText read = readAllowList(c.text);
        EXPECT_EQ(rangeTexts(read.ranges), c.ranges);
        EXPECT_EQ(read.refused, "");
        EXPECT_EQ(read.meant, std::nullopt);
    }
}

TEST(AllowList, TheFirstEntryNotUnderstoodIsToldAndARangeNamedFromInsideWithItsFirstAddress) {
    struct Case {
        const char* text;
        const char* refused;
        const char* meant;  // none: no range could be meant
    };
    const Case cases[] = {
        {"10.0.0.7/33", "10.0.0.7/33", nullptr},
        {"fd00::/129", "fd00::/129", nullptr},
        {"10.0.0.0/-1", "10.0.0.0/-1", nullptr},
        {"10.0.0.0/", "10.0.0.0/", nullptr},
        {"/24", "/24", nullptr},
        {"10.0.0.0/24/8", "10.0.0.0/24/8", nullptr},
        {"10.0.0.0/0024", "10.0.0.0/0024", nullptr},
        {"10.0.0.0/+8", "10.0.0.0/+8", nullptr},
        {"example.org", "example.org", nullptr},
        {"localhost", "localhost", nullptr},
        {"10.0.0.*", "10.0.0.*", nullptr},
        {"10.0.0", "10.0.0", nullptr},
        {"256.0.0.1", "256.0.0.1", nullptr},
        {"[::1]", "[::1]", nullptr},
        {"fe80::1%eth0", "fe80::1%eth0", nullptr},
        {"10.0.0.1-10.0.0.9", "10.0.0.1-10.0.0.9", nullptr},
        {"10.0.0.7;10.0.0.8", "10.0.0.7;10.0.0.8", nullptr},
        {"192.168.1.0/24, bad, also-bad", "bad", nullptr},
        {"192.168.1.0/24, 10.0.0.7/8, 1.2.3.4", "10.0.0.7/8", "10.0.0.0/8"},
        {"192.168.1.7/24", "192.168.1.7/24", "192.168.1.0/24"},
        {"fd00::1/8", "fd00::1/8", "fd00::/8"},
        {"0.0.0.1/0", "0.0.0.1/0", "0.0.0.0/0"},
        {"::1/0", "::1/0", "::/0"},
        {"10.0.0.7/31", "10.0.0.7/31", "10.0.0.6/31"},
        {"::ffff:10.0.0.7/104", "::ffff:10.0.0.7/104", "::ffff:a00:0/104"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AllowListText read = readAllowList(c.text);
        EXPECT_EQ(read.refused, c.refused);
        // Both sides turn a missing range into the same text, so a null pointer never reaches the
        // comparison and a range on one side alone shows up as a mismatch.
        EXPECT_EQ(read.meant ? rangeText(*read.meant) : "(none)", c.meant ? c.meant : "(none)");
    }
}

TEST(AllowList, APeerIsLetInWhenARangeHoldsItIpv4InIpv6AsIpv4AndTheLoopbackAddressesAlways) {
    struct Case {
        std::optional<const char*> list;  // none: no list given
        const char* peer;
        bool admitted;
    };
    constexpr const char* kLan = "192.168.1.0/24, fd00::/8, 10.0.0.7";
    const Case cases[] = {
        {kLan, "192.168.1.0", true},
        {kLan, "192.168.1.255", true},
        {kLan, "192.168.0.255", false},
        {kLan, "192.168.2.0", false},
        {kLan, "10.0.0.7", true},
        {kLan, "10.0.0.6", false},
        {kLan, "10.0.0.8", false},
        {kLan, "fd00::1", true},
        {kLan, "fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
        {kLan, "fc00::1", false},
        {kLan, "fe00::1", false},
        {kLan, "::ffff:192.168.1.7", true},
        {kLan, "::ffff:10.0.0.8", false},
        {kLan, "::c0a8:107", false},
        {kLan, "0.0.0.0", false},
        {kLan, "127.0.0.1", true},
        {kLan, "::1", true},
        {kLan, "::ffff:127.0.0.1", true},
        {kLan, "127.0.0.2", false},
        {"", "127.0.0.1", true},
        {"", "::1", true},
        {"", "192.168.1.7", false},
        {"0.0.0.0/0", "255.255.255.255", true},
        {"0.0.0.0/0", "::ffff:203.0.113.9", true},
        {"0.0.0.0/0", "2001:db8::1", false},
        {"::/0", "2001:db8::1", true},
        {"::/0", "203.0.113.9", false},
        {"::/0", "::ffff:203.0.113.9", false},
        {"10.0.0.7/32", "10.0.0.7", true},
        {"10.0.0.7/32", "10.0.0.6", false},
        {"10.0.0.6/31", "10.0.0.7", true},
        {"10.0.0.6/31", "10.0.0.8", false},
        {"2001:db8::7/128", "2001:db8::7", true},
        {"2001:db8::7/128", "2001:db8::6", false},
        {"2001:db8::7/128", "2001:db8::7:0", false},
        {"::ffff:10.0.0.0/104", "10.1.2.3", true},
        {"::ffff:10.0.0.0/104", "::ffff:10.1.2.3", true},
        {"::ffff:10.0.0.0/104", "11.0.0.0", false},
        {std::nullopt, "203.0.113.9", true},
        {std::nullopt, "2001:db8::1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list.value_or("(no list)")) + " " + c.peer);
        AllowList allowed;
        if (c.list) {
            const AllowListText read = readAllowList(*c.list);
            ASSERT_EQ(read.refused, "");
            allowed.ranges = read.ranges;
        }
        EXPECT_EQ(allowed.admits(address(c.peer)), c.admitted);
    }
}

TEST(AllowList, OnlyThisMachinesProgramsReachALoopbackAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true}, {"127.255.0.9", true}, {"::1", true},       {"::ffff:127.0.0.1", true},
        {"0.0.0.0", false},  {"::", false},         {"10.0.0.7", false}, {"128.0.0.1", false},
        {"::2", false},      {"fd00::1", false},
    };
    for (const auto& [text, loopback] : cases) EXPECT_EQ(isLoopback(address(text)), loopback) << text;
}

}  // namespace
}  // namespace tovirel::net
