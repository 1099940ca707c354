#include "net/ip_address.h"

namespace tovirel::net {
namespace {

constexpr std::size_t kIpv6Groups = 8;

std::optional<std::uint32_t> decimalFrom(std::string_view digits, std::uint32_t max) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

struct Groups {
    std::array<std::uint16_t, kIpv6Groups> values{};
    std::size_t count = 0;
};

std::optional<std::uint16_t> hexGroup(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return static_cast<std::uint16_t>(value);
}

// The groups of one side of "::", or of a whole address without one. Only
// the address's end may be an IPv4 address in dots, which fills two groups.
std::optional<Groups> groupsOf(std::string_view text, bool atTheEnd) {
    Groups groups;
    if (text.empty()) return groups;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view part = text.substr(0, colon);
        if (colon == std::string_view::npos && atTheEnd && part.find('.') != std::string_view::npos) {
            const auto ipv4 = ipv4From(part);
            if (!ipv4 || groups.count + 2 > kIpv6Groups) return std::nullopt;
            for (std::size_t k = 0; k < 4; k += 2) {
                groups.values[groups.count++] = static_cast<std::uint16_t>(ipv4->bytes[k] << 8 | ipv4->bytes[k + 1]);
            }
            return groups;
        }
        const auto group = hexGroup(part);
        if (!group || groups.count == kIpv6Groups) return std::nullopt;
        groups.values[groups.count++] = *group;
        if (colon == std::string_view::npos) return groups;
        text.remove_prefix(colon + 1);
    }
}

std::string hexText(std::uint16_t group) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (group >> shift) & 0xF;
        if (digit != 0 || !text.empty() || shift == 0) text += kDigits[digit];
    }
    return text;
}

std::string ipv6Text(const IpAddress& address) {
    std::array<std::uint16_t, kIpv6Groups> groups{};
    for (std::size_t k = 0; k < kIpv6Groups; ++k) {
        groups[k] = static_cast<std::uint16_t>(address.bytes[2 * k] << 8 | address.bytes[2 * k + 1]);
    }
    // The first of the longest runs of two or more zero groups.
    std::size_t runStart = kIpv6Groups;
    std::size_t runLength = 1;
    for (std::size_t k = 0; k < kIpv6Groups;) {
        std::size_t end = k;
        while (end < kIpv6Groups && groups[end] == 0) ++end;
        if (end - k > runLength) {
            runStart = k;
            runLength = end - k;
        }
        k = end == k ? k + 1 : end;
    }
    std::string text;
    for (std::size_t k = 0; k < kIpv6Groups; ++k) {
        if (k == runStart) {
            text += "::";
            k += runLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':') text += ':';
        text += hexText(groups[k]);
    }
    return text;
}

}  // namespace

std::optional<std::uint16_t> portFrom(std::string_view digits) {
    const auto value = decimalFrom(digits, 65535);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

std::optional<IpAddress> ipv4From(std::string_view text) {
    IpAddress address;
    for (std::size_t part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        if ((dot == std::string_view::npos) != (part == 3)) return std::nullopt;
        const std::string_view digits = text.substr(0, dot);
        const auto value = digits.size() > 3 ? std::nullopt : decimalFrom(digits, 255);
        if (!value) return std::nullopt;
        address.bytes[part] = static_cast<std::uint8_t>(*value);
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
    }
    return address;
}

std::optional<IpAddress> ipv6From(std::string_view text) {
    const std::size_t gap = text.find("::");
    const bool hasGap = gap != std::string_view::npos;
    const auto head = groupsOf(text.substr(0, gap), !hasGap);
    const auto tail = hasGap ? groupsOf(text.substr(gap + 2), true) : Groups{};
    if (!head || !tail) return std::nullopt;
    if (hasGap ? head->count + tail->count >= kIpv6Groups : head->count != kIpv6Groups) return std::nullopt;
    IpAddress address{IpAddress::Family::Ipv6, {}};
    const auto place = [&address](std::size_t at, std::uint16_t group) {
        address.bytes[2 * at] = static_cast<std::uint8_t>(group >> 8);
        address.bytes[2 * at + 1] = static_cast<std::uint8_t>(group & 0xFF);
    };
    for (std::size_t k = 0; k < head->count; ++k) place(k, head->values[k]);
    for (std::size_t k = 0; k < tail->count; ++k) place(kIpv6Groups - tail->count + k, tail->values[k]);
    return address;
}

std::string addressText(const IpAddress& address) {
    if (address.family == IpAddress::Family::Ipv6) return ipv6Text(address);
    std::string text;
    for (std::size_t k = 0; k < 4; ++k) {
        if (k != 0) text += '.';
        text += std::to_string(address.bytes[k]);
    }
    return text;
}

std::string hostText(const IpAddress& address) {
    const std::string text = addressText(address);
    return address.family == IpAddress::Family::Ipv6 ? "[" + text + "]" : text;
}

std::string endpointText(const IpAddress& address, std::uint16_t port) {
    return hostText(address) + ":" + std::to_string(port);
}

}  // namespace tovirel::net
