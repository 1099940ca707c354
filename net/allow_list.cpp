#include "net/allow_list.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tovirel::net {
namespace {

constexpr std::string_view kSeparators = ", \t";
// ::ffff:0:0/96, where IPv6 carries IPv4 addresses.
constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
constexpr int kMappedPrefixBits = 8 * static_cast<int>(kMappedPrefix.size());

bool isMapped(const IpAddress& address) {
    return address.family == IpAddress::Family::Ipv6 &&
           std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.bytes.begin());
}

// The range's first address: the bits beyond its prefix cleared.
IpAddress firstOf(const IpAddress& address, int prefixLength) {
    IpAddress first = address;
    for (std::size_t k = 0; k < first.bytes.size(); ++k) {
        const int kept = std::clamp(prefixLength - 8 * static_cast<int>(k), 0, 8);
        first.bytes[k] &= static_cast<std::uint8_t>(0xFF00 >> kept);
    }
    return first;
}

// A range of IPv4 addresses written in IPv6 as that IPv4 range.
AddressRange unmapped(const AddressRange& range) {
    if (!isMapped(range.first) || range.prefixLength < kMappedPrefixBits) return range;
    return {unmapped(range.first), range.prefixLength - kMappedPrefixBits};
}

struct Entry {
    std::optional<AddressRange> range;
    std::optional<AddressRange> meant;
};

// "10.0.0.7", "192.168.1.0/24", "fd00::/8"
Entry entryFrom(std::string_view text) {
    const std::size_t slash = text.find('/');
    const std::string_view written = text.substr(0, slash);
    const auto address = written.find(':') == std::string_view::npos ? ipv4From(written) : ipv6From(written);
    if (!address) return {};
    const auto maxLength = static_cast<int>(8 * address->size());
    int prefixLength = maxLength;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        const auto length = digits.size() > 3 ? std::nullopt : portFrom(digits);
        if (!length || *length > maxLength) return {};
        prefixLength = *length;
    }
    const AddressRange range{firstOf(*address, prefixLength), prefixLength};
    if (range.first != *address) return {std::nullopt, range};
    return {unmapped(range), std::nullopt};
}

}  // namespace

bool AddressRange::contains(const IpAddress& address) const {
    return address.family == first.family && firstOf(address, prefixLength) == first;
}

std::string rangeText(const AddressRange& range) {
    return addressText(range.first) + "/" + std::to_string(range.prefixLength);
}

IpAddress unmapped(const IpAddress& address) {
    if (!isMapped(address)) return address;
    IpAddress ipv4;
    std::copy_n(address.bytes.begin() + kMappedPrefix.size(), 4, ipv4.bytes.begin());
    return ipv4;
}

AllowListText readAllowList(std::string_view text) {
    AllowListText read;
    while (true) {
        const std::size_t start = text.find_first_not_of(kSeparators);
        if (start == std::string_view::npos) return read;
        text.remove_prefix(start);
        const std::string_view written = text.substr(0, text.find_first_of(kSeparators));
        text.remove_prefix(written.size());
        const Entry entry = entryFrom(written);
        if (!entry.range) {
            read.refused = written;
            read.meant = entry.meant;
            return read;
        }
        read.ranges.push_back(*entry.range);
    }
}

bool AllowList::admits(const IpAddress& peer) const {
    const IpAddress address = unmapped(peer);
    if (!ranges || address == kIpv4Loopback || address == kIpv6Loopback) return true;
    return std::any_of(ranges->begin(), ranges->end(),
                       [&address](const AddressRange& range) { return range.contains(address); });
}

bool isLoopback(const IpAddress& address) {
    const IpAddress ip = unmapped(address);
    return ip == kIpv6Loopback || (ip.family == IpAddress::Family::Ipv4 && ip.bytes[0] == 127);
}

}  // namespace tovirel::net
