#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ip_address.h"

namespace tovirel::net {

// The addresses whose first `prefixLength` bits are those of `first`, whose
// other bits are 0: "192.168.1.0/24", "fd00::/8", "10.0.0.7" (/32).
struct AddressRange {
    IpAddress first;
    int prefixLength = 32;

    bool contains(const IpAddress& address) const;
    bool operator==(const AddressRange&) const = default;
};

// "192.168.1.0/24", "fd00::/8", "10.0.0.7/32".
std::string rangeText(const AddressRange& range);

// An IPv4 address carried in IPv6 (::ffff:192.0.2.1) as the IPv4 address
// it is; any other address as it is.
IpAddress unmapped(const IpAddress& address);

// What an allow-list's text holds: addresses and ranges, IPv4 and IPv6,
// separated by commas or spaces. An IPv4 address or range written in IPv6
// (::ffff:10.0.0.0/104) is kept as IPv4 (10.0.0.0/8).
struct AllowListText {
    std::vector<AddressRange> ranges;
    // The first entry not understood, as written; empty when all were.
    std::string refused;
    // When `refused` names its range by an address inside it
    // ("192.168.1.7/24"): the range, from its first address.
    std::optional<AddressRange> meant;
};

AllowListText readAllowList(std::string_view text);

// Who may become a client of the service: those in the ranges, and always
// the loopback addresses 127.0.0.1 and ::1. Without ranges, anyone.
struct AllowList {
    // None: no list was given.
    std::optional<std::vector<AddressRange>> ranges;

    bool admits(const IpAddress& peer) const;
    bool operator==(const AllowList&) const = default;
};

// An address only this machine's own programs can reach: 127.0.0.0/8, ::1.
bool isLoopback(const IpAddress& address);

}  // namespace tovirel::net
