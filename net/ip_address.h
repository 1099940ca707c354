#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovirel::net {

// An IPv4 or IPv6 address as the network carries it, so that addresses and
// ranges can be compared without the system's help.
struct IpAddress {
    enum class Family : std::uint8_t { Ipv4, Ipv6 };
    Family family = Family::Ipv4;
    // In network order; an IPv4 address fills the first four, the rest stay 0.
    std::array<std::uint8_t, 16> bytes{};

    std::size_t size() const { return family == Family::Ipv4 ? 4 : 16; }
    bool operator==(const IpAddress&) const = default;
};

inline constexpr IpAddress kIpv4Loopback{IpAddress::Family::Ipv4, {127, 0, 0, 1}};
inline constexpr IpAddress kIpv6Loopback{IpAddress::Family::Ipv6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

// A port number in decimal digits, 0 to 65535.
std::optional<std::uint16_t> portFrom(std::string_view digits);
// Four decimal parts of 0 to 255 ("192.168.1.10"): addresses only, never
// names to look up.
std::optional<IpAddress> ipv4From(std::string_view text);
// IPv6 as RFC 4291 writes it ("::1", "2001:db8::7", "::ffff:192.0.2.1"),
// without brackets or a zone.
std::optional<IpAddress> ipv6From(std::string_view text);

// "192.168.1.10"; "2001:db8::7" as RFC 5952 writes it: lower case, no
// leading zeros, the longest run of zero groups as "::".
std::string addressText(const IpAddress& address);
// "192.168.1.10", "[2001:db8::7]": the address before a port.
std::string hostText(const IpAddress& address);
// "192.168.1.10:4532", "[2001:db8::7]:4532".
std::string endpointText(const IpAddress& address, std::uint16_t port);

// Where a client connects from.
struct PeerAddress {
    IpAddress address;
    std::uint16_t port = 0;

    std::string text() const { return endpointText(address, port); }
    bool operator==(const PeerAddress&) const = default;
};

}  // namespace tovirel::net
