#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/allow_list.h"
#include "net/ip_address.h"

namespace tovirel::net {

// The addresses a service listens on, as the user named them. The default
// is the IPv4 loopback.
struct ListenHost {
    IpAddress address = kIpv4Loopback;
    // Served too where the system has it: localhost's IPv6 loopback.
    std::optional<IpAddress> alsoWherePresent;

    // As messages name it: "127.0.0.1", "[::1]", "localhost".
    std::string text() const;
    // Other machines may reach it: not a loopback address.
    bool beyondLoopback() const;
    bool operator==(const ListenHost&) const = default;
};

// "127.0.0.1:4532", "[::1]:4532", "localhost:4532".
std::string listenPlace(const ListenHost& host, std::uint16_t port);

// Where a service listens, as a settings key or a command line option
// names it: a port number, on the IPv4 loopback, or "ADDRESS:PORT" when the
// user wants it elsewhere: "localhost" (both loopbacks), an IPv4 address in
// dots or an IPv6 address in brackets ("[::1]", "[::]"). Only a user's own
// address makes it reachable from other machines. Empty or port 0: off.
struct ListenSetting {
    bool enabled = false;
    ListenHost host;
    std::uint16_t port = 0;
    // Who may connect; anyone without a list.
    AllowList allowed;
    // Set when a text was not understood; the service then stays off.
    std::string problem;
};

// The setting's text; a problem names `typed`, the key or the option as the
// user wrote it, and gives the service's default port as the example.
ListenSetting listenSettingFrom(std::string_view text, std::string_view typed, std::uint16_t defaultPort);

// A setting that turns the service off gives the default place, for a
// command whose whole job is to serve; any other stays as it is.
ListenSetting enabledAtDefault(ListenSetting setting, std::uint16_t defaultPort);

// An allow-list's text; a problem, naming `typed`, the first entry not
// understood, goes into `problem`.
AllowList allowListFrom(std::string_view text, std::string_view typed, std::string& problem);

}  // namespace tovirel::net
